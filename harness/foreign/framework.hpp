// Running another framework's test executable under the harness: the kinds
// of executable, what a listing yields, and what a run is judged to be.
// Everything here is pure: the caller spawns the children and reads files.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harness::foreign {

enum class Framework { Gtest, Catch2, Doctest };

// "gtest", "catch2" or "doctest".
std::expected<Framework, std::string> parse_framework(std::string_view text);
std::string_view framework_name(Framework framework);

// One test of a foreign executable, as its listing describes it.
struct ForeignTest {
  std::string name;   // the harness name: "Suite::Test", "suite::case" or the bare Catch2/doctest name
  std::string suite;  // GoogleTest test suite, doctest TEST_SUITE (empty for none), empty for Catch2
  std::string test;   // the framework's own name within `suite`
  bool ignored = false;  // disabled, hidden or skip-decorated: the framework does not run it by default
  std::string file;      // where the framework says it is defined; empty when unknown
  std::uint32_t line = 0;  // 0 when unknown

  bool operator==(const ForeignTest&) const = default;
};

// The framework's own full name: "Suite.Test" for GoogleTest, the test
// name for Catch2 and doctest.
std::string full_name(Framework framework, const ForeignTest& test);

// One child run that lists tests.
struct ListingStep {
  std::vector<std::string> args;  // after argv[0]
  bool reads_report_file = false;  // the listing is the report file's content, not standard output
};

enum class Verdict { Passed, Failed, Skipped, NotRun };

std::string_view verdict_name(Verdict verdict);

struct TestResult {
  Verdict verdict = Verdict::NotRun;
  // Failed: the framework's failure text (plus how the run ended when the
  // test ended it); Skipped: the framework's reason (may be empty); NotRun:
  // why it did not run.
  std::string message;
  // What the test printed, when the framework attributes output to tests
  // (GoogleTest's console blocks, Catch2's captured std::cout/std::cerr);
  // otherwise empty.
  std::string output;

  bool operator==(const TestResult&) const = default;
};

// How a child running tests ended, and what it left.
struct ChildRun {
  int wait_status = 0;                   // as waitpid reports it
  std::string_view out;                  // its standard output
  std::string_view err;                  // its standard error
  std::optional<std::string_view> report;  // the report file's content; nullopt when no file was written
};

struct Judgement {
  std::vector<TestResult> results;  // one per test asked for, in the same order
  // Set when the run ended badly outside any test (a crash before the first
  // test or between tests, or a failing status with every test passed).
  // With one test asked for, that test carries it as a failure instead; in
  // a batch the results stand and the caller decides (e.g. rerun singly).
  std::string run_problem;
};

}  // namespace harness::foreign
