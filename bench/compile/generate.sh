#!/usr/bin/env bash
# Writes a test file of TESTS tests with CHECKS checks each, for the harness
# (plain checks, or the same checks written with matchers) or for doctest:
# the same comparisons, so only the check machinery differs.
# Usage: generate.sh harness|matchers|doctest TESTS CHECKS > file.cpp
set -euo pipefail

kind=$1
tests=$2
checks=$3

case "$kind" in
  harness)
    echo '#include "harness/harness.hpp"'
    open='HARNESS_TEST("t%d") {'
    check='HARNESS_CHECK'
    check_eq='HARNESS_CHECK_EQ'
    ;;
  matchers)
    echo '#include "harness/harness.hpp"'
    open='HARNESS_TEST("t%d") {'
    ;;
  doctest)
    echo '#include <doctest/doctest.h>'
    open='TEST_CASE("t%d") {'
    check='CHECK'
    check_eq='CHECK_EQ'
    ;;
  *)
    echo "unknown kind: $kind" >&2
    exit 2
    ;;
esac
echo '#include <string>'
echo '#include <vector>'
if [[ $kind == matchers ]]; then
  echo 'using namespace harness::matchers;'
fi
for ((t = 0; t < tests; t++)); do
  printf "$open\n" "$t"
  echo "  int i = $t; unsigned u = $t; std::string s = \"s$t\"; std::vector<int> v{$t, 1};"
  for ((c = 0; c < checks; c++)); do
    if [[ $kind == matchers ]]; then
      case $((c % 10)) in
        0) echo "  HARNESS_CHECK_THAT(i, equals($((t + c)) - $c));" ;;
        1) echo "  HARNESS_CHECK_THAT(s, not_(equals(\"x$c\")));" ;;
        2) echo "  HARNESS_CHECK_THAT(u, $t);" ;;
        3) echo "  HARNESS_CHECK_THAT(v, size_is(2));" ;;
        4) echo "  HARNESS_CHECK_THAT(i + $c, ge($c));" ;;
        5) echo "  HARNESS_CHECK_THAT(v, elements_are($t, 1));" ;;
        6) echo "  HARNESS_CHECK_THAT(s, starts_with(\"s\"));" ;;
        7) echo "  HARNESS_CHECK_THAT(s, contains_substring(\"$t\"));" ;;
        8) echo "  HARNESS_CHECK_THAT(i, all_of(ge(0), lt(1000)));" ;;
        9) echo "  HARNESS_CHECK_THAT(v, not_(is_empty()));" ;;
      esac
      continue
    fi
    case $((c % 10)) in
      0) echo "  $check(i == $((t + c)) - $c);" ;;
      1) echo "  $check(s != \"x$c\");" ;;
      2) echo "  $check_eq(u, $t);" ;;
      3) echo "  $check(v.size() == 2);" ;;
      4) echo "  $check(i + $c >= $c);" ;;
      5) echo "  $check(v == std::vector<int>{$t, 1});" ;;
      6) echo "  $check(s.starts_with(\"s\"));" ;;
      7) echo "  $check(s.find(\"$t\") != std::string::npos);" ;;
      8) echo "  $check((i >= 0 && i < 1000));" ;;
      9) echo "  $check(!v.empty());" ;;
    esac
  done
  echo "}"
done
