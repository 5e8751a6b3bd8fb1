// Each fixture test run alone and judged: the framework's verdict, its
// failure text or skip reason, and crashes charged to the test that
// crashed. Batches: a crash in the middle fails the test that was running
// and leaves the later ones not run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/foreign/foreign.hpp"
#include "tests/unit/foreign/suites.hpp"

namespace {

using harness::foreign::ForeignTest;
using harness::foreign::Framework;
using harness::foreign::Verdict;

// One single-test case: the fixture test to run, the verdict expected, and text that must appear
// in the message.
struct SingleCase {
  Framework framework;
  std::string name;
  Verdict verdict;
  std::vector<std::string> message_pieces;  // each must be in the message
};

// GoogleTest uses this to show which parameter failed, as the framework name followed by the test
// name.
void PrintTo(const SingleCase& c, std::ostream* os) {
  *os << harness::foreign::framework_name(c.framework) << " " << c.name;
}

class RunAlone : public testing::TestWithParam<SingleCase> {};

// Runs one fixture test alone in its own child and expects exactly one result with the given
// verdict. A pass or failure with no pieces must carry an empty message, while a skip's reason is
// left unchecked. run_problem must always be empty.
TEST_P(RunAlone, GetsTheFrameworksVerdict) {
  const SingleCase& c = GetParam();
  const foreign_test::Ran ran = foreign_test::run_tests(c.framework, {foreign_test::find(c.framework, c.name)});
  ASSERT_EQ(ran.judgement.results.size(), 1u);
  const harness::foreign::TestResult& result = ran.judgement.results[0];
  // On a mismatch, prints the verdict, the message and both of the child's streams.
  EXPECT_EQ(result.verdict, c.verdict) << harness::foreign::verdict_name(result.verdict) << ": " << result.message
                                       << "\nstdout:\n" << ran.child.out << "\nstderr:\n" << ran.child.err;
  for (const std::string& piece : c.message_pieces)
    EXPECT_NE(result.message.find(piece), std::string::npos) << "`" << piece << "` not in:\n" << result.message;
  if (c.message_pieces.empty() && c.verdict != Verdict::Skipped) {
    EXPECT_EQ(result.message, "");
  }
  EXPECT_EQ(ran.judgement.run_problem, "");
}

// A disabled test passes when it is named directly. Crashes must name the signal, and a clean exit
// with status 0 mid-test still fails. SuiteSetUpFails::Passes must fail, with a message naming
// SetUpTestSuite.
INSTANTIATE_TEST_SUITE_P(
    Gtest, RunAlone,
    testing::Values(
        SingleCase{Framework::Gtest, "Basic::Passes", Verdict::Passed, {}},
        SingleCase{Framework::Gtest, "Basic::FailsWithMessage", Verdict::Failed, {"gtest_suite.cpp:", "one is not two"}},
        SingleCase{Framework::Gtest, "Basic::FailsTwice", Verdict::Failed, {"first failure", "second failure"}},
        SingleCase{Framework::Gtest, "Basic::Throws", Verdict::Failed, {"thrown on purpose"}},
        SingleCase{Framework::Gtest, "Basic::DISABLED_Later", Verdict::Passed, {}},
        SingleCase{Framework::Gtest, "Skip::WithReason", Verdict::Skipped, {"needs a GPU"}},
        SingleCase{Framework::Gtest, "Crash::Segfaults", Verdict::Failed, {"SIGSEGV", "while this test was running"}},
        SingleCase{Framework::Gtest, "Crash::Aborts", Verdict::Failed, {"SIGABRT"}},
        SingleCase{Framework::Gtest, "Crash::ExitsZero", Verdict::Failed, {"exited with status 0 while this test"}},
        SingleCase{Framework::Gtest, "SuiteSetUpFails::Passes", Verdict::Failed,
                   {"exited with status 1 although no test failed", "SetUpTestSuite"}},
        SingleCase{Framework::Gtest, "Prefix/Numbers::IsSmall/2", Verdict::Failed, {"value 3"}},
        SingleCase{Framework::Gtest, "Typed/1::DefaultIsZero", Verdict::Passed, {}}));

// "should fail and does" passes while "should fail but passes" fails. The crash message must name
// the signal in words and as number 11.
INSTANTIATE_TEST_SUITE_P(
    Catch2, RunAlone,
    testing::Values(
        SingleCase{Framework::Catch2, "passes", Verdict::Passed, {}},
        SingleCase{Framework::Catch2, "fails with a message", Verdict::Failed,
                   {"CHECK( 1 == 2 )", "while checking one"}},
        SingleCase{Framework::Catch2, "fails explicitly", Verdict::Failed, {"explicit failure text"}},
        SingleCase{Framework::Catch2, "throws", Verdict::Failed, {"unexpected exception: thrown on purpose"}},
        SingleCase{Framework::Catch2, "fails in a section", Verdict::Failed, {"in section second section"}},
        SingleCase{Framework::Catch2, "may fail and does", Verdict::Passed, {}},
        SingleCase{Framework::Catch2, "should fail and does", Verdict::Passed, {}},
        SingleCase{Framework::Catch2, "should fail but passes", Verdict::Failed, {"[!shouldfail]"}},
        SingleCase{Framework::Catch2, "hidden by a dot tag", Verdict::Failed, {"run only when asked for"}},
        SingleCase{Framework::Catch2, "crashes with a segfault", Verdict::Failed,
                   {"SIGSEGV - Segmentation violation signal", "killed by signal 11"}},
        SingleCase{Framework::Catch2, "aborts", Verdict::Failed, {"SIGABRT"}},
        SingleCase{Framework::Catch2, "exits with zero", Verdict::Failed, {"while this test was running"}}));

// The two "same name" tests in different suites are told apart by their suite-qualified names, and
// get opposite verdicts.
INSTANTIATE_TEST_SUITE_P(
    Doctest, RunAlone,
    testing::Values(
        SingleCase{Framework::Doctest, "passes", Verdict::Passed, {}},
        SingleCase{Framework::Doctest, "fails with a message", Verdict::Failed,
                   {"CHECK( 1 == 2 ) is NOT correct!", "one is not two", "while checking one"}},
        SingleCase{Framework::Doctest, "fails explicitly", Verdict::Failed, {"explicit failure text"}},
        SingleCase{Framework::Doctest, "throws", Verdict::Failed, {"unexpected exception: thrown on purpose"}},
        SingleCase{Framework::Doctest, "fails in a subcase", Verdict::Failed, {"in subcase second subcase"}},
        SingleCase{Framework::Doctest, "may fail and does", Verdict::Passed, {}},
        SingleCase{Framework::Doctest, "should fail and does", Verdict::Passed, {}},
        SingleCase{Framework::Doctest, "should fail but passes", Verdict::Failed, {"should_fail"}},
        // Selected by name, a skip-decorated test runs: the caller decides.
        SingleCase{Framework::Doctest, "skipped", Verdict::Failed, {"run only when asked for"}},
        SingleCase{Framework::Doctest, "skipped suite::skipped with its suite", Verdict::Passed, {}},
        SingleCase{Framework::Doctest, "second suite::same name", Verdict::Failed, {"the second suite's test"}},
        SingleCase{Framework::Doctest, "first suite::same name", Verdict::Passed, {}},
        SingleCase{Framework::Doctest, "crashes with a segfault", Verdict::Failed, {"crashed: SIGSEGV", "signal 11"}},
        SingleCase{Framework::Doctest, "aborts", Verdict::Failed, {"SIGABRT"}},
        SingleCase{Framework::Doctest, "exits with zero", Verdict::Failed, {"exited with status 0 while this test"}}));

// One batch case: names run together in one child, each with its expected verdict.
struct BatchCase {
  Framework framework;
  std::vector<std::string> names;  // given to the judge in this order
  std::vector<Verdict> verdicts;   // one per name
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << harness::foreign::framework_name(c.framework); }

class RunBatch : public testing::TestWithParam<BatchCase> {};

// All targets go into one child, and result i must match name i. The table below lists names out
// of run order, so results that followed run order would mismatch.
TEST_P(RunBatch, ChargesTheCrashToTheRunningTestOnly) {
  const BatchCase& c = GetParam();
  std::vector<ForeignTest> targets;
  for (const std::string& name : c.names) targets.push_back(foreign_test::find(c.framework, name));
  const foreign_test::Ran ran = foreign_test::run_tests(c.framework, targets);
  ASSERT_EQ(ran.judgement.results.size(), c.names.size());
  for (std::size_t i = 0; i < c.names.size(); ++i)
    EXPECT_EQ(ran.judgement.results[i].verdict, c.verdicts[i])
        << c.names[i] << ": " << harness::foreign::verdict_name(ran.judgement.results[i].verdict) << ": "
        << ran.judgement.results[i].message;
  EXPECT_EQ(ran.judgement.run_problem, "");
}

// The names are out of run order on purpose: results follow the request.
INSTANTIATE_TEST_SUITE_P(
    All, RunBatch,
    testing::Values(
        BatchCase{Framework::Gtest,
                  {"Output::BothStreams", "Basic::FailsWithMessage", "Crash::Segfaults", "Basic::Passes",
                   "Prefix/Numbers::IsSmall/0"},
                  {Verdict::NotRun, Verdict::Failed, Verdict::Failed, Verdict::Passed, Verdict::NotRun}},
        BatchCase{Framework::Gtest,
                  {"Basic::Passes", "Crash::ExitsZero", "Output::BothStreams"},
                  {Verdict::Passed, Verdict::Failed, Verdict::NotRun}},
        BatchCase{Framework::Gtest,
                  {"Skip::WithReason", "Basic::Passes", "Odd names::star*name", "Odd names::with space"},
                  {Verdict::Skipped, Verdict::Passed, Verdict::Passed, Verdict::Passed}},
        BatchCase{Framework::Catch2,
                  {"name, with a comma", "crashes with a segfault", "passes", "throws"},
                  {Verdict::NotRun, Verdict::Failed, Verdict::Passed, Verdict::Failed}},
        BatchCase{Framework::Catch2,
                  {"exits with zero", "passes", "prints on both streams"},
                  {Verdict::Failed, Verdict::Passed, Verdict::NotRun}},
        BatchCase{Framework::Doctest,
                  {"name, with a comma", "aborts", "passes", "throws"},
                  {Verdict::NotRun, Verdict::Failed, Verdict::Passed, Verdict::Failed}},
        BatchCase{Framework::Doctest,
                  {"first suite::same name", "second suite::same name", "passes"},
                  {Verdict::Passed, Verdict::Failed, Verdict::Passed}}));

// Basic::Passes must get no output. Output::BothStreams gets what it printed, including a fake "[
// RUN      ] Crash.Segfaults" line that must stay its output rather than start another test.
TEST(RunBatch, GtestOutputGoesToTheTestThatPrintedIt) {
  const foreign_test::Ran ran = foreign_test::run_tests(
      Framework::Gtest, {foreign_test::find(Framework::Gtest, "Basic::Passes"),
                         foreign_test::find(Framework::Gtest, "Output::BothStreams")});
  ASSERT_EQ(ran.judgement.results.size(), 2u);
  EXPECT_EQ(ran.judgement.results[0].output, "");
  const std::string& printed = ran.judgement.results[1].output;
  EXPECT_NE(printed.find("to stdout via cout"), std::string::npos) << printed;
  // The fake markers it printed stay its own output.
  EXPECT_NE(printed.find("[ RUN      ] Crash.Segfaults"), std::string::npos) << printed;
}

// Without a report, GoogleTest's closing summary overrules a pass that a
// test's own printed marker claimed.
TEST(RunBatch, GtestSummaryOverrulesAPrintedPass) {
  const std::vector<ForeignTest> targets{{"F::Fails", "F", "Fails", false, "", 0},
                                         {"F::Skips", "F", "Skips", false, "", 0},
                                         {"F::Passes", "F", "Passes", false, "", 0},
                                         {"F::Param/0", "F", "Param/0", false, "", 0}};
  // Every test prints "[       OK ]" first. F.Fails and F.Param/0 later print FAILED lines,
  // F.Skips prints SKIPPED, and the closing summary lists F.Skips and both failures.
  const std::string out =
      "[ RUN      ] F.Fails\n[       OK ] F.Fails (0 ms)\nt.cpp:1: Failure\n[  FAILED  ] F.Fails (0 ms)\n"
      "[ RUN      ] F.Skips\n[       OK ] F.Skips (0 ms)\nt.cpp:2: Skipped\n\n[  SKIPPED ] F.Skips (0 ms)\n"
      "[ RUN      ] F.Passes\n[       OK ] F.Passes (0 ms)\n"
      "[ RUN      ] F.Param/0\n[       OK ] F.Param/0 (0 ms)\n[  FAILED  ] F.Param/0, where GetParam() = 1 (0 ms)\n"
      "[==========] 4 tests from 1 test suite ran. (0 ms total)\n[  PASSED  ] 1 test.\n"
      "[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] F.Skips\n"
      "[  FAILED  ] 2 tests, listed below:\n[  FAILED  ] F.Fails\n[  FAILED  ] F.Param/0, where GetParam() = 1\n";
  const auto judgement =
      harness::foreign::judge(Framework::Gtest, targets, harness::foreign::ChildRun{1 << 8, out, "", std::nullopt});
  ASSERT_EQ(judgement.results.size(), 4u);
  // F.Fails, F.Skips and F.Param/0 are all expected to fail; only F.Passes passes.
  EXPECT_EQ(judgement.results[0].verdict, Verdict::Failed);
  EXPECT_EQ(judgement.results[1].verdict, Verdict::Failed);
  EXPECT_EQ(judgement.results[2].verdict, Verdict::Passed);
  EXPECT_EQ(judgement.results[3].verdict, Verdict::Failed);
  // The failure message must point to the summary as the source of the verdict.
  EXPECT_NE(judgement.results[0].message.find("summary"), std::string::npos) << judgement.results[0].message;
}

// Catch2's result output must hold the text printed both to stdout and to stderr.
TEST(RunBatch, Catch2OutputComesFromItsReport) {
  const foreign_test::Ran ran =
      foreign_test::run_tests(Framework::Catch2, {foreign_test::find(Framework::Catch2, "prints on both streams")});
  ASSERT_EQ(ran.judgement.results.size(), 1u);
  EXPECT_EQ(ran.judgement.results[0].verdict, Verdict::Passed);
  EXPECT_NE(ran.judgement.results[0].output.find("to stdout via cout"), std::string::npos);
  EXPECT_NE(ran.judgement.results[0].output.find("to stderr via cerr"), std::string::npos);
}

}  // namespace
