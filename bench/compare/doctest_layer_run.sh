#!/usr/bin/env bash
# Run time of a suite of small doctest tests: the same file built against
# doctest (its own main) and against the harness's doctest layer (in
# process, persistent workers), best of RUNS wall-clock runs each.
# Usage: bench/compare/doctest_layer_run.sh BUILD_DIR [TESTS] [RUNS]
#   BUILD_DIR: a configured build tree of this project (for the libraries).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
tests=${2:-2000}
runs=${3:-5}
cxx=${CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/bench/compile/generate.sh" doctest "$tests" 3 > "$work/suite.cpp"
printf '#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n' > "$work/main.cpp"
"$cxx" -std=c++17 -O2 "$work/suite.cpp" "$work/main.cpp" -o "$work/native"
libs=$(find "$build/harness" -name 'libharness_*.a' | sort)
"$cxx" -std=c++17 -O2 -I"$root" -I"$root/harness/doctest_layer/include" "$work/suite.cpp" "$work/main.cpp" \
  -Wl,--start-group $libs -Wl,--end-group -pthread -o "$work/layer"

best() {
  local best_time=
  for ((r = 0; r < runs; r++)); do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s.%N)
    best_time=$(awk -v a="$end" -v b="$start" -v c="$best_time" 'BEGIN { t = a - b; if (c == "" || t < c) c = t; printf "%.3f", c }')
  done
  echo "$best_time"
}

echo "| $tests tests x 3 checks | wall time |"
echo "|---|---|"
echo "| doctest | $(best "$work/native") s |"
echo "| doctest layer, in process | $(best env HARNESS_REUSE_THREADS=1 "$work/layer") s |"
echo "| doctest layer, one thread per test | $(best env HARNESS_REUSE_THREADS=0 "$work/layer") s |"
