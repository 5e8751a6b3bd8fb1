// The run state: counting results and keeping their output, and the log
// file with one line per finished test.
#include "harness/console/test_state.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace harness::console {
namespace {

using model::TestResult;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Only the name is set; every other descriptor field keeps its default, so a test name alone tells
// the results apart.
model::TestDesc named(std::string_view name) {
  model::TestDesc desc;
  desc.name = model::TestName::static_name(name);
  return desc;
}

// The id is 0 and there is no execution time, so only the result and the captured output vary
// between calls; the output defaults to empty.
model::CompletedTest completed(std::string_view name, TestResult result, std::string stdout = "") {
  return model::CompletedTest{0, named(name), std::move(result), std::nullopt, std::move(stdout)};
}

// Only the summary's median, min and max are set; the benchmark metric is built from these three
// alone.
model::BenchSamples samples(double median, double min, double max) {
  model::BenchSamples samples;
  samples.ns_iter_summ.median = median;
  samples.ns_iter_summ.min = min;
  samples.ns_iter_summ.max = max;
  return samples;
}

// Reduces kept (descriptor, output) pairs to their names, in order, so a whole list compares as
// one vector.
std::vector<std::string> names_of(const std::vector<KeptOutput>& kept) {
  std::vector<std::string> names;
  for (const auto& [desc, output] : kept) names.emplace_back(desc.name.as_slice());
  return names;
}

// One result of every kind: each lands in exactly one counter and at most
// one list, in completion order.
TEST(HandleTestResult, CountsEachKindAndKeepsItsOutputInOneList) {
  ConsoleTestState state;
  // Turned on so that passing tests' output is kept in not_failures; without it that list stays
  // empty.
  state.options.display_output = true;
  handle_test_result(state, completed("pass", TestResult::ok(), "p"));
  handle_test_result(state, completed("fail", TestResult::failed(), "f"));
  handle_test_result(state, completed("skip", TestResult::ignored(), "i"));
  handle_test_result(state, completed("slow", TestResult::timed_failed(), "s"));
  // A benchmark has no captured output here, and it is kept in no list.
  handle_test_result(state, completed("bench", TestResult::bench(samples(1000, 900, 1300))));
  handle_test_result(state, completed("pass2", TestResult::ok()));

  // The timed failure counts as failed, so fail plus slow make 2; the totals 2 + 2 + 1 + 1 give
  // the current count of 6 checked below.
  EXPECT_EQ(state.passed, 2u);
  EXPECT_EQ(state.failed, 2u);
  EXPECT_EQ(state.ignored, 1u);
  EXPECT_EQ(state.measured, 1u);
  EXPECT_EQ(state.current_test_count(), 6u);
  EXPECT_EQ(names_of(state.not_failures), (std::vector<std::string>{"pass", "pass2"}));
  EXPECT_EQ(names_of(state.failures), (std::vector<std::string>{"fail"}));
  EXPECT_EQ(names_of(state.ignores), (std::vector<std::string>{"skip"}));
  // A time-limit failure is kept apart from the other failures.
  EXPECT_EQ(names_of(state.time_failures), (std::vector<std::string>{"slow"}));
  // The second member of each kept pair is the test's captured output, stored unchanged.
  EXPECT_EQ(state.not_failures[0].second, "p");
  EXPECT_EQ(state.failures[0].second, "f");
  EXPECT_EQ(state.ignores[0].second, "i");
  EXPECT_EQ(state.time_failures[0].second, "s");
}

// Passing tests' output is printed only with --show-output; without it a
// long run keeps nothing per passing test.
TEST(HandleTestResult, PassingOutputIsKeptOnlyForShowOutput) {
  // Default options leave display_output off, so the passing test is counted but its output is
  // dropped.
  ConsoleTestState state;
  handle_test_result(state, completed("pass", TestResult::ok(), "p"));
  handle_test_result(state, completed("fail", TestResult::failed(), "f"));
  EXPECT_EQ(state.passed, 1u);
  EXPECT_TRUE(state.not_failures.empty());
  EXPECT_EQ(names_of(state.failures), (std::vector<std::string>{"fail"}));
}

TEST(HandleTestResult, FailureMessageIsAppendedAsANoteWithoutLineBreaks) {
  struct Case {
    std::string stdout;
    std::string kept;
  };
  // The note is appended straight after the output with no line break added: a partial line runs
  // into it, a full line keeps its newline, and empty output leaves only the note.
  const Case cases[] = {
      {"partial line", "partial linenote: boom"},
      {"full line\n", "full line\nnote: boom"},
      {"", "note: boom"},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case's output, since every case uses the same test name.
    SCOPED_TRACE(c.stdout);
    // A fresh state per case, so the failed counter is 1 each time rather than adding up across
    // cases.
    ConsoleTestState state;
    handle_test_result(state, completed("t", TestResult::failed_with_message("boom"), c.stdout));
    ASSERT_EQ(state.failures.size(), 1u);
    EXPECT_EQ(state.failures[0].second, c.kept);
    EXPECT_EQ(state.failed, 1u);
  }
}

// The metric is the median with max - min as its noise; a benchmark keeps
// no output for the summary.
TEST(HandleTestResult, BenchmarkRecordsMedianAndSpreadUnderItsName) {
  ConsoleTestState state;
  // Noise is max - min: 1300.25 - 1200 = 100.25, with the median 1234.5 as the value.
  handle_test_result(state, completed("b::sum", TestResult::bench(samples(1234.5, 1200, 1300.25))));
  // Equal samples give a noise of 0.
  handle_test_result(state, completed("b::prod", TestResult::bench(samples(7, 7, 7))));

  EXPECT_EQ(state.measured, 2u);
  EXPECT_EQ(state.metrics.get("b::sum"), (bench::Metric{1234.5, 100.25}));
  EXPECT_EQ(state.metrics.get("b::prod"), (bench::Metric{7, 0}));
  EXPECT_TRUE(state.not_failures.empty());
  EXPECT_TRUE(state.failures.empty());
}

TEST(ConsoleTestState, FilteredOutIsNotPartOfTheCurrentCount) {
  ConsoleTestState state;
  // Five filtered tests and one handled result still give a count of 1, not 6.
  state.filtered_out = 5;
  state.total = 1;
  handle_test_result(state, completed("t", TestResult::ok()));
  EXPECT_EQ(state.current_test_count(), 1u);
}

// A temporary directory holding the log file, removed afterwards.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so afterwards the array holds the created directory's
    // name; the ASSERT stops the test when creation fails.
    char pattern[] = "/tmp/harness_log_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Only the path is chosen here; the file itself is created by ConsoleTestState::create or by
    // the test.
    path_ = dir_ + "/run.log";
  }
  // The file goes first because rmdir fails on a directory that still has entries.
  void TearDown() override {
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
  }

  // display_output is set so that the create test can check the harness options are copied into
  // the state.
  ConsoleTestState create_state() {
    cli::TestOpts opts;
    opts.logfile = path_;
    opts.options.display_output = true;
    auto state = ConsoleTestState::create(opts);
    EXPECT_TRUE(state.has_value());
    return std::move(*state);
  }

  // Read in binary so the expected text, newlines included, compares byte for byte.
  std::string log_text() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
  std::string path_;
};

// All lines go into one file in order, as during a run; the bench text is
// the benchmark's result text, right-aligned median included.
TEST_F(LogFileTest, WritesOneLineWithResultTextThenNameThenOptionalTime) {
  // The ignore message turns the plain "ignored" into "ignored: slow".
  model::TestDesc ignored_slow = named("t2");
  ignored_slow.ignore_message = "slow";
  model::BenchSamples bench = samples(1234.5, 1200, 1300);
  // mb_s adds the "= 7 MB/s" part; the noise is 1300 - 1200 = 100.00, and the median is shown with
  // a thousands separator and padded on the left.
  bench.mb_s = 7;
  struct Case {
    model::TestDesc desc;
    TestResult result;
    std::optional<model::TestExecTime> time;
    std::string line;
  };
  // Each line is the result text, a space and the name, then " <seconds>" with three decimals when
  // a time is given: 400,000 ns is 0.0004 s, shown as 0.000s, and 2 ms as 0.002s.
  const Case cases[] = {
      {named("t1"), TestResult::ok(), std::nullopt, "ok t1\n"},
      {named("t1"), TestResult::ok(), model::TestExecTime{nanoseconds(400'000)}, "ok t1 <0.000s>\n"},
      {named("t1"), TestResult::failed_with_message("boom"), model::TestExecTime{milliseconds(2)},
       "failed: boom t1 <0.002s>\n"},
      {named("t1"), TestResult::failed(), std::nullopt, "failed t1\n"},
      {named("t2"), TestResult::ignored(), std::nullopt, "ignored t2\n"},
      {ignored_slow, TestResult::ignored(), std::nullopt, "ignored: slow t2\n"},
      {named("b1"), TestResult::bench(bench), std::nullopt, "      1,234.50 ns/iter (+/- 100.00) = 7 MB/s b1\n"},
      {named("t3"), TestResult::timed_failed(), model::TestExecTime{milliseconds(150)},
       "failed (time limit exceeded) t3 <0.150s>\n"},
      // Names and messages are written as they are.
      {named("odd \"name\""), TestResult::failed_with_message("two\nlines"), std::nullopt,
       "failed: two\nlines odd \"name\"\n"},
  };
  // One state for every case, so the lines accumulate in a single file as they would during a run.
  ConsoleTestState state = create_state();
  std::string expected;
  for (const Case& c : cases) {
    // The expected line is streamed into the failure message to name the case that failed.
    ASSERT_TRUE(state.write_log_result(c.desc, c.result, c.time).has_value()) << c.line;
    expected += c.line;
    // Written through at once: the file is complete after every line.
    EXPECT_EQ(log_text(), expected);
  }
}

TEST_F(LogFileTest, CreateTruncatesAnExistingFileAndCopiesTheHarnessOptions) {
  // The file already exists with content; create must empty it rather than append to it.
  std::ofstream(path_) << "stale content\n";
  const ConsoleTestState state = create_state();
  EXPECT_TRUE(state.log_out.has_value());
  EXPECT_EQ(log_text(), "");
  EXPECT_TRUE(state.options.display_output);
}

TEST_F(LogFileTest, CreateReturnsTheErrorForAPathInAMissingDirectory) {
  cli::TestOpts opts;
  // The directory named in the path does not exist, so opening the file fails with NotFound.
  opts.logfile = dir_ + "/missing/run.log";
  const auto state = ConsoleTestState::create(opts);
  ASSERT_FALSE(state.has_value());
  EXPECT_EQ(state.error().kind, support::IoErrorKind::NotFound);

  // The discovery state opens its log file the same way and returns the same error kind.
  const auto discovery = ConsoleTestDiscoveryState::create(opts);
  ASSERT_FALSE(discovery.has_value());
  EXPECT_EQ(discovery.error().kind, support::IoErrorKind::NotFound);
}

TEST(ConsoleTestStateLog, WithoutALogFileNothingIsComputedOrWritten) {
  // Default options name no log file, so no log stream is opened.
  auto state = ConsoleTestState::create(cli::TestOpts{});
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->log_out.has_value());
  bool called = false;
  // write_log takes a callable that builds the text; with no file open it is never called, so
  // building the text costs nothing.
  EXPECT_TRUE(state->write_log([&] {
                     called = true;
                     return std::string("x");
                   })
                  .has_value());
  EXPECT_FALSE(called);
  // write_log_result likewise succeeds without writing anything.
  EXPECT_TRUE(state->write_log_result(named("t"), TestResult::ok(), std::nullopt).has_value());
}

TEST(ConsoleTestStateLog, AFailingLogWriteIsReturned) {
  // Every write to this device fails with "no space left".
  cli::TestOpts opts;
  // Opening the device succeeds, so create returns a state; the error only appears on the first
  // write.
  opts.logfile = "/dev/full";
  auto state = ConsoleTestState::create(opts);
  ASSERT_TRUE(state.has_value());
  const auto written = state->write_log_result(named("t"), TestResult::ok(), std::nullopt);
  ASSERT_FALSE(written.has_value());
  // The message says which file: a run has up to three files open.
  EXPECT_EQ(written.error().message, "cannot write log file `/dev/full`: No space left on device (errno 28)");
}

}  // namespace
}  // namespace harness::console
