#!/usr/bin/env bash
# The Catch2 layer against Catch2 itself (Debian package catch2, v2.13):
# compile time of the same test files, and run time of a suite of small
# tests. Compile figures are the compiler's processor time (user + system),
# best of RUNS rounds, each round compiling every file once; run figures are
# the median wall time of RUNS runs of each executable, output to /dev/null.
# Needs a development build of the harness (cmake --preset dev; the
# harness_main and harness_catch2 targets) for its libraries.
# Usage: bench/catch2_layer/measure.sh [RUNS] [TESTS]   (from anywhere)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${HARNESS_BUILD:-$root/build/dev}
runs=${1:-5}
tests=${2:-1000}
cxx=${CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

layer_flags=(-I"$root" -I"$root/harness/catch2_layer/include")
libs=()
for module in foreign_run entry check console execution formatters selection cli term bench model foreign platform support; do
  libs+=("$build/harness/$module/libharness_$module.a")
done

# Processor seconds of one compilation: cpu_time SOURCE FLAGS...
cpu_time() {
  local source=$1
  shift
  local TIMEFORMAT='%U %S' times
  times=$({ time "$cxx" -std=c++17 "$@" -c "$source" -o "$work/out.o" 2>"$work/errors"; } 2>&1) || {
    cat "$work/errors" >&2
    return 1
  }
  awk '{ printf "%.2f", $1 + $2 }' <<<"$times"
}

# A file of 100 test cases with 10 assertions each, as suites write them.
{
  echo '#include <catch2/catch.hpp>'
  echo '#include <string>'
  echo '#include <vector>'
  for ((t = 0; t < 100; t++)); do
    echo "TEST_CASE(\"generated $t\", \"[gen]\") {"
    echo "  std::vector<int> v{1, 2, $t};"
    echo "  std::string s = \"value $t\";"
    echo "  REQUIRE(v.size() == 3u);"
    echo "  CHECK(v[0] == 1);"
    echo "  CHECK(v[2] >= 0);"
    echo "  CHECK_FALSE(v.empty());"
    echo "  CHECK(s == \"value $t\");"
    echo "  SECTION(\"a\") { CHECK(v[1] == 2); }"
    echo "  SECTION(\"b\") { CHECK_THROWS(v.at(9)); }"
    echo "  CHECK_THAT(s, Catch::Matchers::StartsWith(\"value\"));"
    echo "  CHECK(0.5 * $t == Approx(0.5 * $t));"
    echo "  CHECK_NOTHROW(v.at(0));"
    echo "}"
  done
} >"$work/generated.cpp"

files=("$root/tests/catch2_layer/fixtures/basics.cpp" "$root/tests/catch2_layer/fixtures/matchers.cpp" "$work/generated.cpp")
labels=("fixtures/basics.cpp" "fixtures/matchers.cpp" "100 test cases x 10 assertions")
declare -A best
for ((r = 0; r < runs; r++)); do
  for level in -O0 -O2; do
    for i in "${!files[@]}"; do
      for side in catch2 layer; do
        if [[ $side == layer ]]; then flags=("${layer_flags[@]}"); else flags=(); fi
        t=$(cpu_time "${files[$i]}" "$level" "${flags[@]}")
        key="$i $side $level"
        if [[ -z ${best[$key]:-} ]] || awk -v a="$t" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
          best[$key]=$t
        fi
      done
    done
  done
done

echo "Compile time (processor seconds, best of $runs, g++ -std=c++17):"
echo
echo "| file | Catch2 -O0 | layer -O0 | ratio | Catch2 -O2 | layer -O2 | ratio |"
echo "|---|---|---|---|---|---|---|"
for i in "${!files[@]}"; do
  row="| ${labels[$i]} "
  for level in -O0 -O2; do
    a=${best[$i catch2 $level]}
    b=${best[$i layer $level]}
    row+="| $a s | $b s | $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2fx", b / a }') "
  done
  echo "$row|"
done

# A suite of small tests: TESTS empty test cases in files of 250, and the
# file that holds main.
mkdir -p "$work/suite"
for ((f = 0; f * 250 < tests; f++)); do
  {
    echo '#include <catch2/catch.hpp>'
    for ((t = f * 250; t < (f + 1) * 250 && t < tests; t++)); do
      echo "TEST_CASE(\"t::test_$(printf '%06d' $t)\") { CHECK($t >= 0); }"
    done
  } >"$work/suite/tests_$f.cpp"
done
printf '#define CATCH_CONFIG_MAIN\n#include <catch2/catch.hpp>\n' >"$work/suite/main.cpp"
# The same tests written for the harness itself, run on persistent workers
# as the layer's are: what the layer costs on top of the harness.
mkdir -p "$work/native"
{
  echo '#include "harness/harness.hpp"'
  for ((t = 0; t < tests; t++)); do
    echo "HARNESS_TEST(\"t::test_$(printf '%06d' $t)\") { HARNESS_CHECK($t >= 0); }"
  done
} >"$work/native/tests.cpp"
"$cxx" -std=c++20 -O2 -I"$root" "$work/native/tests.cpp" "$build/harness/main/libharness_main.a" "${libs[@]}" -pthread \
  -o "$work/harness"
for side in catch2 layer; do
  objects=()
  for source in "$work"/suite/*.cpp; do
    if [[ $side == layer ]]; then flags=("${layer_flags[@]}"); else flags=(); fi
    "$cxx" -std=c++17 -O2 "${flags[@]}" -c "$source" -o "${source%.cpp}.$side.o" &
    objects+=("${source%.cpp}.$side.o")
  done
  wait
  if [[ $side == layer ]]; then
    "$cxx" -o "$work/$side" "${objects[@]}" "$build/harness/catch2_layer/libharness_catch2.a" "${libs[@]}" -pthread
  else
    "$cxx" -o "$work/$side" "${objects[@]}"
  fi
done

# Median wall milliseconds of RUNS runs: wall_ms COMMAND...
wall_ms() {
  local samples=()
  for ((r = 0; r < runs; r++)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    samples+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${samples[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] / 1000 }'
}

echo
echo "Run time of $tests small test cases (median wall ms of $runs runs, -O2):"
echo
echo "| Catch2 | layer (2 workers, the default) | layer --test-threads 1 | harness, same tests (2 workers, reused) |"
echo "|---|---|---|---|"
echo "| $(wall_ms "$work/catch2") | $(wall_ms "$work/layer") | $(wall_ms "$work/layer" --test-threads 1) |" \
  "$(wall_ms env HARNESS_REUSE_THREADS=1 "$work/harness") |"
