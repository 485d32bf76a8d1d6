#!/usr/bin/env bash
# The fault suite. Builds what it needs and runs every part, printing figures.
#   tests/reliability/run.sh          short run (CI): 50 kills, 24 monkey runs, a 40-level soak, a 6 s idle
#                                     window, 10 s per fuzz target
#   tests/reliability/run.sh --long   long run: 1,000 kills, 600 monkey runs, 8 x 1,000 levels of soak, an hour
#                                     of idle window, 10 M runs per target
#   ... [PART ...] [--jobs N]         only those parts (kill, monkey, soak, window, signals, fuzz)
# JOBS caps the parallel build jobs (default: the cores this process may use).
# The gtest parts (damaged stores, signals, full disk, links, locks) run with ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."
fuzz_seconds=10
jobs="${JOBS:-$(nproc)}"

cmake -S . -B build -G Ninja >/dev/null
ninja -C build -j "$jobs" gridkeep
# The monkey plays the sanitizer build, so a fault it provokes is a report, not luck.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/reliability/lsan.supp:print_suppressions=0"
cmake -S . -B build-sanitize -G Ninja -DGRIDKEEP_SANITIZE=ON -DGRIDKEEP_BENCH=OFF >/dev/null
ninja -C build-sanitize -j "$jobs" gridkeep
fuzz_args=()
if command -v clang++ >/dev/null; then
  # -O1 without debug info: the fuzzers run for a fixed time, and a full -O3 build of the
  # libraries would cost CI more than it gains in executions.
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DGRIDKEEP_FUZZ=ON -DGRIDKEEP_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS_FUZZ=-O1 >/dev/null
  ninja -C build-fuzz -j "$jobs" $(cd tests/reliability/fuzz && ls *.cc | sed 's/\.cc$//')
  fuzz_args=(--fuzz-build build-fuzz --fuzz-seconds "$fuzz_seconds")
else
  echo "run.sh: no clang++, the fuzz part is skipped (tools/setup.sh installs it)" >&2
fi
python3 tests/reliability/suite.py "$@" --build build --monkey-build build-sanitize "${fuzz_args[@]}"
