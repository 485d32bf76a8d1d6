#!/usr/bin/env bash
# Configures, builds and runs every test.
#   tools/test.sh                      the build/ tree
#   tools/test.sh DIR [CMAKE ARGS...]  another build tree, e.g. with -DGRIDKEEP_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
if [ $# -gt 0 ]; then shift; fi
cmake -S . -B "$dir" -G Ninja "$@"
ninja -C "$dir"
ctest --test-dir "$dir" --output-on-failure -j8
