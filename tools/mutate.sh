#!/usr/bin/env bash
# Mutation check: does the suite notice the faults players would meet?
#
# Copies the working tree (tracked and untracked-but-not-ignored files) to a
# scratch directory, then for each line of the mutation list: applies that one
# change to the copy, rebuilds incrementally, runs ctest, and prints "killed"
# (some test failed) or "survived" (every test still passed). The copy is put
# back before the next mutation; the checkout itself is never touched.
#
# A developer tool, not a CI gate: it exits 0 once it has run the list.
#
#   tools/mutate.sh [-c] [-l LIST] [-d DIR] [-j JOBS] [WORD...]
#     -c       only check that every line applies (no build, no tests)
#     -l LIST  the mutation list (default tools/mutations.txt)
#     -d DIR   scratch directory (default: one per checkout under /tmp); kept
#              between runs so later runs rebuild only what changed. Two runs
#              never share one: the second waits for the first.
#     -j JOBS  build jobs (default 6)
#     WORD     run only the lines that contain one of these words
#
# List format: one mutation per line, four fields separated by " | ":
#   file | pattern | replacement | what a player would see
# The pattern is literal text (no regex) that must occur exactly once in the
# file; the replacement may be empty. In both, \n stands for a line break.
# Blank lines and lines starting with # are ignored.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
list="$repo/tools/mutations.txt"
scratch="/tmp/gridkeep-mutate-$(printf '%s' "$repo" | cksum | cut -d' ' -f1)"
jobs=6
check=0
while getopts "cl:d:j:h" opt; do
  case "$opt" in
    c) check=1 ;;
    l) list="$(cd "$(dirname "$OPTARG")" && pwd)/$(basename "$OPTARG")" ;;
    d) scratch="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    *) sed -n '2,25s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
words=("$@")

[ -f "$list" ] || { echo "mutate: no mutation list at $list" >&2; exit 2; }
git -C "$repo" rev-parse --git-dir >/dev/null 2>&1 || { echo "mutate: $repo is not a git checkout" >&2; exit 2; }
mkdir -p "$scratch"
scratch="$(cd "$scratch" && pwd)"
case "$scratch" in "$repo" | "$repo"/*) echo "mutate: the scratch dir must lie outside the checkout" >&2; exit 2 ;; esac
tree="$scratch/tree"
build="$scratch/build"
if [ $check -eq 0 ]; then
  exec 8>"$scratch/lock"
  if ! flock -n 8; then
    echo "== $scratch is in use by another run; waiting for it"
    flock 8
  fi
fi

# Only files whose content differs are copied, and without their old times, so
# ninja sees them as changed (a put-back mutant file included).
sync_copy() {
  echo "== copying $repo to $tree"
  mkdir -p "$tree" "$build"
  local manifest="$scratch/files" f
  git -C "$repo" ls-files -co --exclude-standard >"$manifest.new"
  if [ -f "$manifest" ]; then
    comm -23 <(sort "$manifest") <(sort "$manifest.new") | while IFS= read -r f; do rm -f "$tree/$f"; done
  fi
  while IFS= read -r f; do
    [ -f "$repo/$f" ] || continue  # deleted in the working tree, not yet in the index
    if ! cmp -s "$repo/$f" "$tree/$f"; then
      mkdir -p "$(dirname "$tree/$f")"
      rm -f "$tree/$f"
      cp -P "$repo/$f" "$tree/$f"
    fi
  done <"$manifest.new"
  mv "$manifest.new" "$manifest"
}

build_and_test() {  # $1: log file; returns 0 pass, 1 a test fails, 2 the build fails
  ninja -C "$build" -j "$jobs" >"$1" 2>&1 || return 2
  ctest --test-dir "$build" -j8 --timeout 120 >>"$1" 2>&1 || return 1
  return 0
}

# One literal replacement; exits 3 printing the number of matches when the
# pattern does not occur exactly once.
apply() {
  perl -e '
    my ($f, $p, $r) = @ARGV;
    s/\\n/\n/g for ($p, $r);
    open(my $in, "<", $f) or die "$f: $!\n";
    my $s = do { local $/; <$in> };
    close $in;
    my $n = () = $s =~ /\Q$p\E/g;
    if ($n != 1) { print $n; exit 3 }
    $s =~ s/\Q$p\E/$r/;
    open(my $out, ">", $f) or die "$f: $!\n";
    print $out $s;
    close $out;' "$1" "$2" "$3"
}

if [ $check -eq 0 ]; then
  sync_copy
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$tree" -B "$build" -G Ninja -DGRIDKEEP_BENCH=OFF "${launcher[@]}" >"$scratch/cmake.log" 2>&1 ||
    { cat "$scratch/cmake.log" >&2; echo "mutate: cmake failed" >&2; exit 2; }
  echo "== building and testing the unmutated copy"
  if ! build_and_test "$scratch/baseline.log"; then
    tail -30 "$scratch/baseline.log" >&2
    echo "mutate: the unmutated tree does not build or pass its tests; fix that first" >&2
    exit 2
  fi
fi

killed=0 survived=0 broken=0 line_no=0
results="$scratch/results.txt"
: >"$results"
while IFS= read -r line <&3 || [ -n "$line" ]; do
  line_no=$((line_no + 1))
  case "$line" in "" | "#"*) continue ;; esac
  if [ ${#words[@]} -gt 0 ]; then
    hit=0
    for w in "${words[@]}"; do [[ "$line" == *"$w"* ]] && hit=1; done
    [ $hit -eq 1 ] || continue
  fi
  [[ "$line" == *" |" ]] && line+=" "
  file="${line%% | *}"; rest="${line#* | }"
  pattern="${rest%% | *}"; rest="${rest#* | }"
  replacement="${rest%% | *}"
  what=""; [[ "$rest" == *" | "* ]] && what="${rest#* | }"
  label="$file: ${what:-$pattern}"
  if [ "$file" = "$line" ] || [ -z "$pattern" ]; then
    echo "BAD LINE  $list:$line_no (want: file | pattern | replacement | what a player would see)"
    broken=$((broken + 1)); continue
  fi
  if [ ! -f "$repo/$file" ] || { [ $check -eq 0 ] && [ ! -f "$tree/$file" ]; }; then
    echo "NO FILE   $label"; printf 'no-file\t%s\n' "$label" >>"$results"
    broken=$((broken + 1)); continue
  fi
  target="$tree/$file"
  # Put back from the copy itself, so edits to the checkout during a run stay out.
  original="$scratch/original"
  if [ $check -eq 1 ]; then target="$scratch/check.tmp"; cp "$repo/$file" "$target"; fi
  cp "$target" "$original"
  if ! matches=$(apply "$target" "$pattern" "$replacement"); then
    echo "NOT FOUND $label (the pattern occurs ${matches:-?} times, not once)"
    printf 'not-found\t%s\n' "$label" >>"$results"
    broken=$((broken + 1)); continue
  fi
  if [ $check -eq 1 ]; then echo "applies   $label"; continue; fi
  log="$scratch/mutant-$line_no.log"
  set +e; build_and_test "$log"; rc=$?; set -e
  rm -f "$target"; cp "$original" "$target"
  case $rc in
    0) echo "SURVIVED  $label"; printf 'survived\t%s\n' "$label" >>"$results"; survived=$((survived + 1)) ;;
    1)
      by=$(sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' |
        sed -E 's/^[[:space:]]+[0-9]+ - ([^ ]+).*/\1/' | head -3 | paste -sd, - || true)
      echo "killed    $label"; echo "          by ${by:-a failing test}"
      printf 'killed\t%s\t%s\n' "$label" "$by" >>"$results"; killed=$((killed + 1)) ;;
    *) echo "NO BUILD  $label (log: $log)"; printf 'no-build\t%s\n' "$label" >>"$results"; broken=$((broken + 1)) ;;
  esac
done 3<"$list"

if [ $check -eq 1 ]; then
  echo "== $broken lines do not apply"
else
  echo "== $killed killed, $survived survived, $broken not run (fix those lines); results in $results"
fi
