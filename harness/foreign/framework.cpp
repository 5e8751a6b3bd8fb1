/*
 * Maps the command-line framework word to Framework and back, builds each framework's full test
 * name, and names verdicts for display.
 */
#include "harness/foreign/framework.hpp"

namespace harness::foreign {

// Matching is exact and case-sensitive, so "GTest" is rejected with the accepted words listed.
std::expected<Framework, std::string> parse_framework(std::string_view text) {
  if (text == "gtest") return Framework::Gtest;
  if (text == "catch2") return Framework::Catch2;
  if (text == "doctest") return Framework::Doctest;
  return std::unexpected("unknown test framework `" + std::string(text) + "` (expected gtest, catch2 or doctest)");
}

std::string_view framework_name(Framework framework) {
  switch (framework) {
    case Framework::Gtest: return "gtest";
    case Framework::Catch2: return "catch2";
    case Framework::Doctest: return "doctest";
  }
  return "?";
}

// GoogleTest joins suite and test with '.', as in suite "Math" and test "Adds" giving "Math.Adds".
// Catch2 and doctest use the test name alone, even when a doctest suite is set.
std::string full_name(Framework framework, const ForeignTest& test) {
  if (framework == Framework::Gtest) return test.suite + "." + test.test;
  return test.test;
}

std::string_view verdict_name(Verdict verdict) {
  switch (verdict) {
    case Verdict::Passed: return "passed";
    case Verdict::Failed: return "failed";
    case Verdict::Skipped: return "skipped";
    case Verdict::NotRun: return "not run";
  }
  // Values outside the enum print as "?".
  return "?";
}

}  // namespace harness::foreign
