#!/usr/bin/env bash
# Builds the libFuzzer targets with the "fuzz" preset (clang 19) and runs each
# for a bounded time on a scratch copy of its committed corpus. Fails when a
# target finds a crash, leak, timeout or sanitizer error; the input that
# triggered it is kept under build/fuzz/findings/<target>/.
#
# Usage: scripts/fuzz.sh [seconds per target, default 30] [target...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(compiled parm)
fi

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

status=0
for target in "${targets[@]}"; do
  binary="build/fuzz/tests/fuzz/fuzz_${target}"
  corpus="$scratch/corpus/$target"
  findings="$root/build/fuzz/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp tests/fuzz/corpus/"$target"/* "$corpus/"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
           -artifact_prefix="$findings/" -print_final_stats=1)
  if [ -f "tests/fuzz/$target.dict" ]; then
    options+=(-dict="tests/fuzz/$target.dict")
  fi
  echo "== fuzzing $target for ${seconds}s"
  if ! "$binary" "${options[@]}" "$corpus" >"$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log"
    echo "fuzz.sh: $target found a problem; reproducer in $findings/" >&2
    status=1
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$scratch/$target.log" || true
  fi
done
exit "$status"
