// The pretty format without colour: run start, test lines in both threading
// modes, the summary with its sections, the listing, and write errors.
#include "harness/formatters/pretty.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "tests/unit/formatters/recording_output.hpp"

namespace harness::formatters {
namespace {

using model::TestResult;
using std::chrono::milliseconds;
using testing::bench_test;
using testing::Recording;
using testing::unit_test;

// make builds each formatter on recording_ as it is at the call. A test that replaces recording_
// must call make again afterwards, as WriteErrorIsReturnedAndStopsFurtherWrites does.
class PrettyFormatterTest : public ::testing::Test {
 protected:
  PrettyFormatter make(bool is_multithreaded = false, std::size_t max_name_len = 0,
                       std::optional<model::TestTimeOptions> time_options = std::nullopt) {
    return PrettyFormatter(testing::recording_location(recording_), false, max_name_len, is_multithreaded,
                           time_options);
  }

  // Start and result of one test, as the run loop sends them.
  void run_one(PrettyFormatter& formatter, const model::TestDesc& desc, const TestResult& result,
               std::optional<model::TestExecTime> time = std::nullopt) {
    ASSERT_TRUE(formatter.write_test_start(desc).has_value());
    // This stdout never appears in any expected line, so write_result does not print a test's
    // output; output is printed only in the summary built from state_.
    ASSERT_TRUE(formatter.write_result(desc, result, time, "ignored output", state_).has_value());
  }

  std::shared_ptr<Recording> recording_ = std::make_shared<Recording>();
  console::ConsoleTestState state_;
};

// Only a count of exactly 1 takes the singular, and 0 takes the plural. A seed is added in
// parentheses, and the largest 64-bit value prints in full.
TEST_F(PrettyFormatterTest, RunStartCountsTestsWithTheirPluralAndSeed) {
  struct Case {
    std::size_t count;
    std::optional<std::uint64_t> seed;
    const char* expected;
  };
  const Case cases[] = {
      {0, std::nullopt, "\nrunning 0 tests\n"},
      {1, std::nullopt, "\nrunning 1 test\n"},
      {12, 42, "\nrunning 12 tests (shuffle seed: 42)\n"},
      {1, 18446744073709551615u, "\nrunning 1 test (shuffle seed: 18446744073709551615)\n"},
  };
  for (const Case& c : cases) {
    // The recording is shared across cases, so it is emptied before each fresh formatter writes.
    recording_->bytes.clear();
    PrettyFormatter formatter = make();
    ASSERT_TRUE(formatter.write_run_start(c.count, c.seed).has_value());
    EXPECT_EQ(recording_->bytes, c.expected);
  }
}

// In single-threaded mode the start writes the name with its trailing " ... ", and the result
// completes that same line.
TEST_F(PrettyFormatterTest, SingleThreadedWritesTheNameAtStartAndCompletesTheLineAtResult) {
  PrettyFormatter formatter = make(false);
  ASSERT_TRUE(formatter.write_test_start(unit_test("parse::empty")).has_value());
  EXPECT_EQ(recording_->bytes, "test parse::empty ... ");
  ASSERT_TRUE(formatter.write_result(unit_test("parse::empty"), TestResult::ok(), std::nullopt, "", state_).has_value());
  EXPECT_EQ(recording_->bytes, "test parse::empty ... ok\n");
}

// In multithreaded mode starts write nothing, and each result writes its whole line in completion
// order, here b before a.
TEST_F(PrettyFormatterTest, MultithreadedWritesNothingAtStartAndTheWholeLineAtResult) {
  PrettyFormatter formatter = make(true);
  ASSERT_TRUE(formatter.write_test_start(unit_test("a")).has_value());
  ASSERT_TRUE(formatter.write_test_start(unit_test("b")).has_value());
  EXPECT_EQ(recording_->bytes, "");
  ASSERT_TRUE(formatter.write_result(unit_test("b"), TestResult::failed(), std::nullopt, "", state_).has_value());
  ASSERT_TRUE(formatter.write_result(unit_test("a"), TestResult::ok(), std::nullopt, "", state_).has_value());
  EXPECT_EQ(recording_->bytes, "test b ... FAILED\ntest a ... ok\n");
}

// Single-threaded, so each case shows the whole line that start and result
// produce together.
TEST_F(PrettyFormatterTest, ResultWordsByKind) {
  model::TestDesc ignored_plain = unit_test("t");
  ignored_plain.ignore = true;
  // ignored_why copies ignored_plain, so the two cases differ only in the ignore message.
  model::TestDesc ignored_why = ignored_plain;
  ignored_why.ignore_message = "needs network";
  // The median 1234.5 prints right-aligned as 1,234.50, and the +/- figure is max minus min: 1300
  // - 1200 = 100.00.
  model::BenchSamples samples;
  samples.ns_iter_summ.median = 1234.5;
  samples.ns_iter_summ.min = 1200;
  samples.ns_iter_summ.max = 1300;
  struct Case {
    model::TestDesc desc;
    TestResult result;
    const char* line;
  };
  const Case cases[] = {
      {unit_test("t"), TestResult::ok(), "test t ... ok\n"},
      {unit_test("t"), TestResult::failed(), "test t ... FAILED\n"},
      // The message is shown in the summary, not on the line.
      {unit_test("t"), TestResult::failed_with_message("boom"), "test t ... FAILED\n"},
      {ignored_plain, TestResult::ignored(), "test t ... ignored\n"},
      {ignored_why, TestResult::ignored(), "test t ... ignored, needs network\n"},
      {unit_test("t"), TestResult::timed_failed(), "test t ... FAILED (time limit exceeded)\n"},
      {unit_test("t"), TestResult::bench(samples), "test t ... bench:       1,234.50 ns/iter (+/- 100.00)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    recording_->bytes.clear();
    // A new formatter per case keeps one case's open line from running into the next.
    PrettyFormatter formatter = make();
    run_one(formatter, c.desc, c.result);
    EXPECT_EQ(recording_->bytes, c.line);
  }
}

// With max_name_len 8, the right-padded "sum" gains five spaces to reach 8 characters, while
// "longer_than_8" is longer and printed whole. The should-panic note is dropped when the test is
// also ignored, and no_run adds " - compile".
TEST_F(PrettyFormatterTest, ModeAnnotationAndPaddingFollowTheDescriptor) {
  model::TestDesc panics = unit_test("panics");
  panics.should_panic = model::ShouldPanicMode::yes();
  model::TestDesc ignored_panics = panics;
  ignored_panics.ignore = true;
  model::TestDesc compile_only = unit_test("doc");
  compile_only.no_run = true;
  struct Case {
    model::TestDesc desc;
    const char* line;
  };
  const Case cases[] = {
      {panics, "test panics - should panic ... ok\n"},
      {ignored_panics, "test panics ... ok\n"},
      {compile_only, "test doc - compile ... ok\n"},
      // Only benchmark names (padded on the right) fill the column.
      {unit_test("sum"), "test sum ... ok\n"},
      {bench_test("sum"), "test sum      ... ok\n"},
      {bench_test("longer_than_8"), "test longer_than_8 ... ok\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    recording_->bytes.clear();
    PrettyFormatter formatter = make(false, 8);
    run_one(formatter, c.desc, TestResult::ok());
    EXPECT_EQ(recording_->bytes, c.line);
  }
}

// The time suffix needs both time options and a measured time; 13 ms prints with three decimals as
// <0.013s>.
TEST_F(PrettyFormatterTest, TimeIsShownOnlyWithTimeOptionsAndAMeasuredTime) {
  const model::TestTimeOptions options = model::TestTimeOptions{false, model::kUnitThreshold,
                                                                model::kIntegrationThreshold, model::kDoctestThreshold};
  const model::TestExecTime took{milliseconds(13)};
  struct Case {
    std::optional<model::TestTimeOptions> options;
    std::optional<model::TestExecTime> time;
    const char* line;
  };
  const Case cases[] = {
      {options, took, "test t ... ok <0.013s>\n"},
      {std::nullopt, took, "test t ... ok\n"},
      {options, std::nullopt, "test t ... ok\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    recording_->bytes.clear();
    PrettyFormatter formatter = make(false, 0, c.options);
    run_one(formatter, unit_test("t"), TestResult::ok(), c.time);
    EXPECT_EQ(recording_->bytes, c.line);
  }
}

// The timeout notice uses fixed text and is written in multithreaded mode too. Both doctest times
// have two decimals: the expected line gives 12.35 for 12.345 and 0.00 for 0.004.
TEST_F(PrettyFormatterTest, TimeoutAndMergedDoctestLines) {
  PrettyFormatter formatter = make(true);
  ASSERT_TRUE(formatter.write_timeout(bench_test("slow_io")).has_value());
  ASSERT_TRUE(formatter.write_merged_doctests_times(12.345, 0.004).has_value());
  EXPECT_EQ(recording_->bytes,
            "test slow_io has been running for over 60 seconds\n"
            "all doctests ran in 12.35s; merged doctests compilation took 0.00s\n");
}

// Passing output is kept but not shown unless asked for; a failure's output
// (with its note) is shown between the two headings.
TEST_F(PrettyFormatterTest, FullFailingSummary) {
  // The summary takes its sections, counters and time from state_. A suite time of 4 ms prints as
  // "finished in 0.00s", success is false because failed is 1, and the output "printed\nnote:
  // boom" is followed by one line end.
  state_.passed = 1;
  state_.failed = 1;
  state_.not_failures.emplace_back(unit_test("good"), "quiet\n");
  state_.failures.emplace_back(unit_test("bad"), "printed\nnote: boom");
  state_.exec_time = model::TestSuiteExecTime{milliseconds(4)};
  PrettyFormatter formatter = make();
  const auto success = formatter.write_run_finish(state_);
  ASSERT_TRUE(success.has_value());
  EXPECT_FALSE(*success);
  EXPECT_EQ(recording_->bytes,
            "\nfailures:\n"
            "\n---- bad stdout ----\nprinted\nnote: boom\n"
            "\nfailures:\n    bad\n"
            "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; finished in 0.00s\n\n");
}

// A failure with empty output gets no stdout block, so the heading repeats with nothing between.
// Without exec_time, the result line has no "finished in" part.
TEST_F(PrettyFormatterTest, SectionWithNoOutputHasHeadingTwiceThenNames) {
  state_.failed = 2;
  state_.failures.emplace_back(unit_test("x"), "");
  state_.failures.emplace_back(unit_test("y"), "");
  PrettyFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_finish(state_).has_value());
  EXPECT_EQ(recording_->bytes,
            "\nfailures:\n\nfailures:\n    x\n    y\n"
            "\ntest result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
}

// Names are listed in byte order, so Upper (0x55) comes before b:: (0x62), the prefix b:: comes
// before b::a, and lowercase comes after uppercase. The stdout blocks keep the order in which
// failures were appended.
TEST_F(PrettyFormatterTest, NamesAreSortedByBytesWhileOutputsKeepCompletionOrder) {
  state_.failed = 6;
  // The non-ASCII name starts with byte 0xC3, which sorts after every ASCII byte.
  for (const char* name : {"b::b", "lower", "\u00e9", "b::a", "Upper", "b::"})
    state_.failures.emplace_back(unit_test(name), std::string("from ") + name);
  PrettyFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_finish(state_).has_value());
  EXPECT_EQ(recording_->bytes,
            "\nfailures:\n\n"
            "---- b::b stdout ----\nfrom b::b\n"
            "---- lower stdout ----\nfrom lower\n"
            "---- \u00e9 stdout ----\nfrom \u00e9\n"
            "---- b::a stdout ----\nfrom b::a\n"
            "---- Upper stdout ----\nfrom Upper\n"
            "---- b:: stdout ----\nfrom b::\n"
            "\nfailures:\n    Upper\n    b::\n    b::a\n    b::b\n    lower\n    \u00e9\n"
            "\ntest result: FAILED. 0 passed; 6 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
}

// Only the printed copy is repaired. Each invalid byte, including the cut-short lead byte at the
// end, shows as the three-byte replacement character, and a line end follows the output.
TEST_F(PrettyFormatterTest, InvalidUtf8OutputIsShownWithReplacementCharacters) {
  state_.failed = 1;
  state_.failures.emplace_back(unit_test("bin"), "a\xff" "b\xC3");
  PrettyFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_finish(state_).has_value());
  EXPECT_NE(recording_->bytes.find("---- bin stdout ----\na\xEF\xBF\xBD" "b\xEF\xBF\xBD\n"), std::string::npos)
      << recording_->bytes;
  // The kept bytes themselves are unchanged.
  EXPECT_EQ(state_.failures[0].second, "a\xff" "b\xC3");
}

// Without display_output, not even the chatty test's output or name appears, only the result line.
// With it, only non-empty outputs get a stdout block, but both names are listed, sorted.
TEST_F(PrettyFormatterTest, SuccessesAreShownOnlyWhenAskedFor) {
  state_.passed = 2;
  state_.not_failures.emplace_back(unit_test("quiet"), "");
  state_.not_failures.emplace_back(unit_test("chatty"), "hello");
  const std::string summary = "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out\n\n";
  {
    PrettyFormatter formatter = make();
    const auto success = formatter.write_run_finish(state_);
    ASSERT_TRUE(success.has_value());
    EXPECT_TRUE(*success);
    EXPECT_EQ(recording_->bytes, summary);
  }
  recording_->bytes.clear();
  state_.options.display_output = true;
  PrettyFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_finish(state_).has_value());
  EXPECT_EQ(recording_->bytes,
            "\nsuccesses:\n\n---- chatty stdout ----\nhello\n\nsuccesses:\n    chatty\n    quiet\n" + summary);
}

// With only time_failures filled, only the time-limit section appears, its heading written twice
// as in the other sections. The output already ends in a line end, so the added one leaves an
// empty line. The ignored, measured and filtered-out counters print as set, and 1500 ms prints as
// 1.50s.
TEST_F(PrettyFormatterTest, OnlyTimeFailuresPrintTheirOwnSection) {
  state_.failed = 1;
  state_.ignored = 2;
  state_.measured = 3;
  state_.filtered_out = 4;
  state_.time_failures.emplace_back(unit_test("slow"), "took long\n");
  state_.exec_time = model::TestSuiteExecTime{milliseconds(1500)};
  PrettyFormatter formatter = make();
  const auto success = formatter.write_run_finish(state_);
  ASSERT_TRUE(success.has_value());
  EXPECT_FALSE(*success);
  EXPECT_EQ(recording_->bytes,
            "\nfailures (time limit exceeded):\n\n---- slow stdout ----\ntook long\n\n"
            "\nfailures (time limit exceeded):\n    slow\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 2 ignored; 3 measured; 4 filtered out; finished in 1.50s\n\n");
}

// The empty line before the counts appears only when something was listed.
TEST_F(PrettyFormatterTest, ListingCountsTestsAndBenchmarks) {
  struct Case {
    std::size_t tests;
    std::size_t benchmarks;
    bool list_one;
    const char* expected;
  };
  // The third case writes no name, yet its counts are nonzero and the empty line still appears;
  // the counts come from the discovery state, and 1 benchmark takes the singular as at run start.
  const Case cases[] = {
      {0, 0, false, "0 tests, 0 benchmarks\n"},
      {1, 0, true, "tests::a: test\n\n1 test, 0 benchmarks\n"},
      {2, 1, false, "\n2 tests, 1 benchmark\n"},
      {0, 12, false, "\n0 tests, 12 benchmarks\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    recording_->bytes.clear();
    PrettyFormatter formatter = make();
    console::ConsoleTestDiscoveryState discovery;
    discovery.tests = c.tests;
    discovery.benchmarks = c.benchmarks;
    ASSERT_TRUE(formatter.write_discovery_start().has_value());
    if (c.list_one) {
      ASSERT_TRUE(formatter.write_test_discovered(unit_test("tests::a"), "test").has_value());
    }
    ASSERT_TRUE(formatter.write_discovery_finish(discovery).has_value());
    EXPECT_EQ(recording_->bytes, c.expected);
  }
}

// Time options are on, so the time suffix is written as well; equal counts mean every write was
// matched by one flush.
TEST_F(PrettyFormatterTest, EveryPieceIsFlushedAtOnce) {
  PrettyFormatter formatter = make(false, 0,
                                   model::TestTimeOptions{false, model::kUnitThreshold, model::kIntegrationThreshold,
                                                          model::kDoctestThreshold});
  ASSERT_TRUE(formatter.write_run_start(1, std::nullopt).has_value());
  run_one(formatter, unit_test("t"), TestResult::ok(), model::TestExecTime{milliseconds(1)});
  state_.passed = 1;
  ASSERT_TRUE(formatter.write_run_finish(state_).has_value());
  EXPECT_EQ(recording_->flushes, recording_->writes.size());
}

// Each case lets a number of writes through before the broken pipe. With 0, run start itself
// fails; the others fail inside write_run_finish at the piece named by the label.
TEST_F(PrettyFormatterTest, WriteErrorIsReturnedAndStopsFurtherWrites) {
  struct Case {
    const char* label;
    std::size_t writes_allowed;
  };
  state_.failed = 1;
  state_.failures.emplace_back(unit_test("bad"), "out");
  // Run start is one write; the summary's last piece is the tenth.
  const Case cases[] = {{"run start", 0}, {"first heading", 1}, {"stdout sections", 3}, {"closing line end", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh Recording per case resets the write budget and counters, and make must follow so the
    // formatter writes to it.
    recording_ = std::make_shared<Recording>();
    recording_->writes_left = c.writes_allowed;
    PrettyFormatter formatter = make();
    IoResult<void> started = formatter.write_run_start(1, std::nullopt);
    // write_run_finish runs only after a successful start; when start failed, failed is already
    // true and the placeholder is not read.
    IoResult<bool> finished = started ? formatter.write_run_finish(state_) : IoResult<bool>(false);
    const bool failed = !started || !finished;
    ASSERT_TRUE(failed);
    const support::IoError error = !started ? started.error() : finished.error();
    EXPECT_EQ(error.kind, support::IoErrorKind::BrokenPipe);
    // Nothing was flushed after the failed write, so nothing ran after it.
    EXPECT_EQ(recording_->flushes, c.writes_allowed);
  }
}

// The name is the first piece of a multithreaded line; when it fails, no
// flush or later piece follows.
TEST_F(PrettyFormatterTest, MultithreadedResultStopsAfterAFailedNameWrite) {
  // No write is allowed, so the first piece fails. The result carries EPIPE as its code, which
  // other tests see as the BrokenPipe kind of the same RecordingOutput error.
  recording_->writes_left = 0;
  PrettyFormatter formatter = make(true);
  const auto written = formatter.write_result(unit_test("t"), TestResult::ok(), std::nullopt, "", state_);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().code, EPIPE);
  EXPECT_EQ(recording_->flushes, 0u);
}

}  // namespace
}  // namespace harness::formatters
