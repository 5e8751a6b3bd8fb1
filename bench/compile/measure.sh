#!/usr/bin/env bash
# Compile time of one test file with many checks: the harness's plain
# checks, the same checks written with matchers, and doctest (Debian package
# doctest-dev), best of RUNS compilations each.
# Usage: bench/compile/measure.sh [TESTS] [CHECKS] [RUNS]   (from anywhere)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tests=${1:-100}
checks=${2:-10}
runs=${3:-3}
cxx=${CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds for the best of $runs compilations of $1 with the flags after it.
best_time() {
  local source=$1
  shift
  local best=""
  for ((r = 0; r < runs; r++)); do
    local start end
    start=$(date +%s.%N)
    "$cxx" -std=c++20 -I"$root" "$@" -c "$source" -o "$work/out.o"
    end=$(date +%s.%N)
    best=$(echo "$start $end $best" | awk '{ t = $2 - $1; if ($3 == "" || t < $3) print t; else print $3 }')
  done
  printf '%.2f' "$best"
}

echo "| file | -O0 | -O2 |"
echo "|---|---|---|"
for kind in harness matchers doctest; do
  "$here/generate.sh" "$kind" 0 0 > "$work/${kind}_empty.cpp"
  "$here/generate.sh" "$kind" "$tests" "$checks" > "$work/${kind}.cpp"
  echo "| $kind, header only | $(best_time "$work/${kind}_empty.cpp" -O0) s | $(best_time "$work/${kind}_empty.cpp" -O2) s |"
  echo "| $kind, $tests tests x $checks checks | $(best_time "$work/${kind}.cpp" -O0) s | $(best_time "$work/${kind}.cpp" -O2) s |"
done
