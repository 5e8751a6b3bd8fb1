// The terse format: progress characters and counters, failure lines,
// benchmarks, and the summary's terse differences.
#include "harness/formatters/terse.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "tests/unit/formatters/recording_output.hpp"

namespace harness::formatters {
namespace {

using model::TestResult;
using testing::bench_test;
using testing::Recording;
using testing::unit_test;

class TerseFormatterTest : public ::testing::Test {
 protected:
  // Single-threaded by default; max_name_len sets the width that right-padded benchmark names are
  // brought to.
  TerseFormatter make(bool is_multithreaded = false, std::size_t max_name_len = 0) {
    return TerseFormatter(testing::recording_location(recording_), false, max_name_len, is_multithreaded);
  }

  // Sends count results without write_test_start, since a plain test's start writes nothing in
  // this format. An ASSERT failure leaves only this helper.
  void results(TerseFormatter& formatter, const TestResult& result, int count, std::string_view name = "t") {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(formatter.write_result(unit_test(name), result, std::nullopt, "", state_).has_value());
    }
  }

  std::shared_ptr<Recording> recording_ = std::make_shared<Recording>();
  console::ConsoleTestState state_;
};

// Each result adds one character, and every 87th is followed by " n/total" and a line end. 200
// results make two lines of 87 with counters 87/200 and 174/200, then a last line of 26 dots with
// no counter, which the summary's leading line end closes. 1250 ms prints as 1.25s.
TEST_F(TerseFormatterTest, CounterFollowsEvery87thCharacterAndTheLastPartialLineHasNone) {
  TerseFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_start(200, std::nullopt).has_value());
  results(formatter, TestResult::ok(), 200);
  state_.passed = 200;
  state_.exec_time = model::TestSuiteExecTime{std::chrono::milliseconds(1250)};
  const auto success = formatter.write_run_finish(state_);

  ASSERT_TRUE(success.has_value());
  EXPECT_TRUE(*success);
  EXPECT_EQ(recording_->bytes, "\nrunning 200 tests\n" + std::string(87, '.') + " 87/200\n" + std::string(87, '.') +
                                   " 174/200\n" + std::string(26, '.') +
                                   "\ntest result: ok. 200 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out;"
                                   " finished in 1.25s\n\n");
}

// The failure first closes the five-dot line with counter 5/100, then gets its own line. It is
// counted, so after the column restarts at zero the next 87 dots reach 5 + 1 + 87 = 93.
TEST_F(TerseFormatterTest, FailureEndsTheOpenLineAndCountsInTheNextCounter) {
  TerseFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_start(100, std::nullopt).has_value());
  results(formatter, TestResult::ok(), 5);
  results(formatter, TestResult::failed_with_message("boom"), 1, "m::broken");
  results(formatter, TestResult::ok(), 87);

  EXPECT_EQ(recording_->bytes, "\nrunning 100 tests\n..... 5/100\nm::broken --- FAILED\n" + std::string(87, '.') +
                                   " 93/100\n");
}

// Neither failure is preceded by a counter, because each finds the column at zero. The ignored
// result writes 'i' and the pass writes a dot, leaving the line open.
TEST_F(TerseFormatterTest, FailureAtColumnZeroGetsNoCounter) {
  // First result, then a second failure right after the first.
  TerseFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_start(4, std::nullopt).has_value());
  results(formatter, TestResult::failed(), 1, "a");
  results(formatter, TestResult::timed_failed(), 1, "b");
  results(formatter, TestResult::ignored(), 1);
  results(formatter, TestResult::ok(), 1);

  EXPECT_EQ(recording_->bytes, "\nrunning 4 tests\na --- FAILED\nb --- FAILED\ni.");
}

// After 86 dots the benchmark writes its own line without moving the column. The next pass is the
// 87th character and gets counter 87/3, so the counter counts results other than the benchmark,
// not the run's 3 tests. Padding brings "sum" to 8 characters, +/- is 1300 - 1200 = 100.00, and
// mb_s 7 adds "= 7 MB/s".
TEST_F(TerseFormatterTest, BenchmarkSingleThreadedOpensItsLineAtStartAndDoesNotAdvanceTheCounter) {
  TerseFormatter formatter = make(false, 8);
  model::BenchSamples samples;
  samples.ns_iter_summ.median = 1234.5;
  samples.ns_iter_summ.max = 1300;
  samples.ns_iter_summ.min = 1200;
  samples.mb_s = 7;

  ASSERT_TRUE(formatter.write_run_start(3, std::nullopt).has_value());
  results(formatter, TestResult::ok(), 86);
  // A plain test's start writes nothing, a benchmark's its padded name.
  ASSERT_TRUE(formatter.write_test_start(unit_test("plain")).has_value());
  ASSERT_TRUE(formatter.write_test_start(bench_test("sum")).has_value());
  ASSERT_TRUE(
      formatter.write_result(bench_test("sum"), TestResult::bench(samples), std::nullopt, "", state_).has_value());
  results(formatter, TestResult::ok(), 1);

  EXPECT_EQ(recording_->bytes, "\nrunning 3 tests\n" + std::string(86, '.') +
                                   "test sum      ... bench:       1,234.50 ns/iter (+/- 100.00) = 7 MB/s\n. 87/3\n");
}

// In multithreaded mode the start writes nothing and the result writes the whole benchmark line.
// Median 5 prints right-aligned as 5.00, and with mb_s not set no MB/s part appears.
TEST_F(TerseFormatterTest, BenchmarkMultithreadedWritesItsWholeLineAtResult) {
  TerseFormatter formatter = make(true, 0);
  model::BenchSamples samples;
  samples.ns_iter_summ.median = 5;

  ASSERT_TRUE(formatter.write_test_start(bench_test("b1")).has_value());
  ASSERT_TRUE(
      formatter.write_result(bench_test("b1"), TestResult::bench(samples), std::nullopt, "", state_).has_value());

  EXPECT_EQ(recording_->bytes, "test b1 ... bench:           5.00 ns/iter (+/- 0.00)\n");
}

// Unlike the pretty format, time failures get no section of their own. The failures heading
// appears twice with neither output nor names, while failed is 1 and the run fails.
TEST_F(TerseFormatterTest, RunFailingOnlyByTimeShowsTheFailuresHeadingTwiceWithNothingBetween) {
  TerseFormatter formatter = make();
  state_.failed = 1;
  state_.time_failures.emplace_back(unit_test("slow"), "out\n");
  const auto success = formatter.write_run_finish(state_);

  ASSERT_TRUE(success.has_value());
  EXPECT_FALSE(*success);
  EXPECT_EQ(recording_->bytes,
            "\nfailures:\n\nfailures:\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
}

// Both sections are written, successes first. Each stdout is followed by a line end, so "hello\n"
// leaves an empty line, and the invalid byte in the failure's output is replaced.
TEST_F(TerseFormatterTest, SummaryShowsSuccessesAndFailuresWithTheirOutput) {
  TerseFormatter formatter = make();
  state_.options.display_output = true;
  state_.passed = 1;
  state_.failed = 1;
  state_.not_failures.emplace_back(unit_test("good"), "hello\n");
  state_.failures.emplace_back(unit_test("bad"), "bad\xff");
  ASSERT_TRUE(formatter.write_run_finish(state_).has_value());

  EXPECT_EQ(recording_->bytes,
            "\nsuccesses:\n\n---- good stdout ----\nhello\n\n\nsuccesses:\n    good\n"
            "\nfailures:\n\n---- bad stdout ----\nbad\xEF\xBF\xBD\n\nfailures:\n    bad\n"
            "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
}

// The extra line follows the summary only when the run started with a total of one and the single
// ignored test has a message. Each case builds its own state, so the recorded ignore does not
// carry over.
TEST_F(TerseFormatterTest, SingleIgnoredTestWithMessageGetsAnExtraLine) {
  struct Case {
    const char* label;
    std::size_t total;
    std::optional<std::string_view> message;
    const char* extra;
  };
  const Case cases[] = {
      {"one test, with message", 1, "needs network", "test: net::fetch, ignore_message: needs network\n\n"},
      {"one test, no message", 1, std::nullopt, ""},
      {"two tests", 2, "needs network", ""},
  };
  const std::string summary = "\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out\n\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    recording_->bytes.clear();
    TerseFormatter formatter = make();
    console::ConsoleTestState state;
    state.ignored = 1;
    model::TestDesc desc = unit_test("net::fetch");
    desc.ignore = true;
    desc.ignore_message = c.message;
    state.ignores.emplace_back(desc, "");
    ASSERT_TRUE(formatter.write_run_start(c.total, std::nullopt).has_value());
    ASSERT_TRUE(formatter.write_run_finish(state).has_value());
    EXPECT_EQ(recording_->bytes, "\nrunning " + std::to_string(c.total) + (c.total == 1 ? " test\n" : " tests\n") +
                                     summary + c.extra);
  }
}

// Listing writes only "name: kind" lines; unlike the pretty format, no count line follows even
// with both counts at one.
TEST_F(TerseFormatterTest, ListingPrintsNameLinesAndNoCountLine) {
  TerseFormatter formatter = make();
  console::ConsoleTestDiscoveryState discovery;
  discovery.tests = 1;
  discovery.benchmarks = 1;
  ASSERT_TRUE(formatter.write_discovery_start().has_value());
  ASSERT_TRUE(formatter.write_test_discovered(unit_test("tests::a"), "test").has_value());
  ASSERT_TRUE(formatter.write_test_discovered(bench_test("b1"), "benchmark").has_value());
  ASSERT_TRUE(formatter.write_discovery_finish(discovery).has_value());

  EXPECT_EQ(recording_->bytes, "tests::a: test\nb1: benchmark\n");
}

TEST_F(TerseFormatterTest, RunStartTimeoutAndDoctestLinesMatchThePrettyFormat) {
  TerseFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_start(1, 42).has_value());
  ASSERT_TRUE(formatter.write_timeout(unit_test("slow_io")).has_value());
  ASSERT_TRUE(formatter.write_merged_doctests_times(1.234, 0.5).has_value());

  EXPECT_EQ(recording_->bytes,
            "\nrunning 1 test (shuffle seed: 42)\n"
            "test slow_io has been running for over 60 seconds\n"
            "all doctests ran in 1.23s; merged doctests compilation took 0.50s\n");
}

// The failure after one dot also writes a counter before its line; equal counts show that each
// piece got its own flush.
TEST_F(TerseFormatterTest, EveryPieceIsFlushed) {
  TerseFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_start(2, std::nullopt).has_value());
  results(formatter, TestResult::ok(), 1);
  results(formatter, TestResult::failed(), 1);

  EXPECT_EQ(recording_->flushes, recording_->writes.size());
}

TEST_F(TerseFormatterTest, WriteErrorIsReturnedAndAFailedCounterKeepsTheColumn) {
  TerseFormatter formatter = make();
  ASSERT_TRUE(formatter.write_run_start(100, std::nullopt).has_value());
  results(formatter, TestResult::ok(), 86);
  // The 87th character is written, its counter is not.
  recording_->writes_left = 1;
  // After 86 dots one write is allowed: the 87th dot is accepted and the counter write fails,
  // returning BrokenPipe.
  const auto failed = formatter.write_result(unit_test("t"), TestResult::ok(), std::nullopt, "", state_);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, support::IoErrorKind::BrokenPipe);

  // The column was not reset, so the failure below still ends a line first.
  recording_->writes_left = std::numeric_limits<std::size_t>::max();
  recording_->bytes.clear();
  // The pending counter 87/100 is written first, then x's failure line; the failure itself is not
  // yet part of that count.
  results(formatter, TestResult::failed(), 1, "x");
  EXPECT_EQ(recording_->bytes, " 87/100\nx --- FAILED\n");
}

}  // namespace
}  // namespace harness::formatters
