#!/usr/bin/env bash
# Compile time of one test file with many checks: the harness's plain
# checks, the same checks written with matchers, and doctest (Debian package
# doctest-dev), and the doctest file against the harness's doctest layer.
# Each round compiles every file once, so a busy moment of a
# shared machine touches all of them alike; the table gives the best round
# of RUNS, in processor time (user + system) of the compiler.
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

# The matchers file has the plain harness file's header: no row of its own.
names=(harness_empty harness matchers doctest_empty doctest layer_empty layer)
labels=("harness, header only" "harness, $tests tests x $checks checks"
        "harness with matchers, $tests tests x $checks checks" "doctest, header only"
        "doctest, $tests tests x $checks checks" "doctest layer, header only"
        "doctest file against the doctest layer, $tests tests x $checks checks")
for kind in harness matchers doctest; do
  "$here/generate.sh" "$kind" 0 0 > "$work/${kind}_empty.cpp"
  "$here/generate.sh" "$kind" "$tests" "$checks" > "$work/${kind}.cpp"
done
# The same doctest files, with <doctest/doctest.h> found in the layer.
cp "$work/doctest_empty.cpp" "$work/layer_empty.cpp"
cp "$work/doctest.cpp" "$work/layer.cpp"

# Processor seconds of one compilation of $1 with the flags after it.
cpu_time() {
  local source=$1
  shift
  local TIMEFORMAT='%U %S' times
  if ! times=$({ time "$cxx" -std=c++20 -I"$root" "$@" -c "$source" -o "$work/out.o" 2>"$work/errors"; } 2>&1); then
    cat "$work/errors" >&2
    return 1
  fi
  awk '{ printf "%.2f", $1 + $2 }' <<<"$times"
}

declare -A best
for ((r = 0; r < runs; r++)); do
  for level in -O0 -O2; do
    for name in "${names[@]}"; do
      flags=("$level")
      [[ $name == layer* ]] && flags+=("-I$root/harness/doctest_layer/include")
      t=$(cpu_time "$work/$name.cpp" "${flags[@]}")
      key="$name $level"
      if [[ -z ${best[$key]:-} ]] || awk -v a="$t" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
        best[$key]=$t
      fi
    done
  done
done

echo "| file | -O0 | -O2 |"
echo "|---|---|---|"
for i in "${!names[@]}"; do
  echo "| ${labels[$i]} | ${best[${names[$i]} -O0]} s | ${best[${names[$i]} -O2]} s |"
done
ratio() { awk -v a="${best[matchers $1]}" -v b="${best[harness $1]}" 'BEGIN { printf "%.2f", a / b }'; }
echo
echo "matchers / plain checks: $(ratio -O0) (-O0), $(ratio -O2) (-O2)"
layer_ratio() { awk -v a="${best[layer $1]}" -v b="${best[doctest $1]}" 'BEGIN { printf "%.2f", a / b }'; }
echo "doctest layer / doctest: $(layer_ratio -O0) (-O0), $(layer_ratio -O2) (-O2)"
