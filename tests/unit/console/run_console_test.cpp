// The console side of a run: the padding column, the order of work for each
// event, and the run's start and end around an empty test list.
#include "harness/console/run_console.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/platform/fd_redirect.hpp"

namespace harness::console {
namespace {

using model::TestDescAndFn;
using model::TestOutcome;
using model::TestResult;

// Empty bodies: the code under test looks only at which kind of function a test holds, never at
// what it does.
TestOutcome plain_test() { return {}; }
TestOutcome plain_bench(bench::Bencher&) { return {}; }

// Every other TestDesc field keeps its default value.
TestDescAndFn test(std::string_view name) {
  model::TestDesc desc;
  desc.name = model::TestName::static_name(name);
  return {desc, model::TestFn::static_test(plain_test)};
}

// Built from test(), so the entry differs only in its body kind and, optionally, the ignore flag.
TestDescAndFn bench_fn(std::string_view name, bool ignore = false) {
  TestDescAndFn entry = test(name);
  entry.desc.ignore = ignore;
  entry.testfn = model::TestFn::static_bench(plain_bench);
  return entry;
}

// Only benchmarks get a padded length. If any padded length is above zero, the widest one wins. If
// all are zero, the last test's name length is used, so "xyz" gives 3 and the empty list gives 0.
TEST(MaxNameLen, ColumnComesFromTheWidestPaddedNameElseTheLastTest) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string_view, bool>> entries;  // name, is a benchmark
    std::size_t expected;
  };
  const Case cases[] = {
      {"empty list", {}, 0},
      // No padded name: every value is 0 and the last test decides.
      {"tests only", {{"a_long_test_name", false}, {"xyz", false}}, 3},
      {"benchmark beats longer test", {{"ab", true}, {"a_long_test_name", false}, {"xyz", false}}, 2},
      {"longest benchmark", {{"b1", true}, {"bench_long", true}, {"b3", true}}, 10},
      {"equal greatest", {{"aaaa", true}, {"t", false}, {"bbbb", true}}, 4},
      // Bytes, not characters.
      {"multi-byte name", {{"\u00e9\u00e9", true}, {"abc", true}}, 4},
  };
  // Case "benchmark beats longer test": the lengths are ab=2, then 0 and 0, so the result is 2
  // even though the 16-byte name comes later.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<TestDescAndFn> tests;
    for (const auto& [name, is_bench] : c.entries) tests.push_back(is_bench ? bench_fn(name) : test(name));
    EXPECT_EQ(max_name_len(tests), c.expected);
  }
}

// The column is computed before filtering, so flags that make a test drop
// out later (ignore, filters) do not matter; only the body kind does.
TEST(MaxNameLen, BenchmarksRunAsTestsAreNotPaddedButIgnoredBenchmarksAre) {
  std::vector<TestDescAndFn> tests;
  tests.push_back(bench_fn("ignored_benchmark", true));
  tests.push_back(test("b"));
  // "ignored_benchmark" is 17 bytes. The ignore flag does not stop it from being padded.
  EXPECT_EQ(len_if_padded(tests[0]), 17u);
  EXPECT_EQ(max_name_len(tests), 17u);

  // Turned into a benchmark that runs as a test, the entry pads to 0. No padded name is left, so
  // the last test "b" gives 1.
  tests[0].testfn = model::TestFn::static_bench_as_test(plain_bench);
  EXPECT_EQ(len_if_padded(tests[0]), 0u);
  EXPECT_EQ(max_name_len(tests), 1u);
}

// Records every call as a line, with the counters it sees in write_result,
// and fails on demand.
class SpyFormatter final : public formatters::OutputFormatter {
 public:
  // Each call is recorded in order as one line, so tests can compare the whole sequence of calls.
  std::vector<std::string> calls;
  // If set, write_result copies this file into log_seen before doing anything else. This shows
  // what the log held at that moment.
  std::string log_path;  // read during write_result, when set
  std::string log_seen;
  // When true, write_result fails with EPIPE after reading the log and before recording the call.
  bool fail_result = false;

  IoResult<void> write_discovery_start() override { return note("discovery_start"); }
  IoResult<void> write_test_discovered(const model::TestDesc&, std::string_view) override {
    return note("discovered");
  }
  IoResult<void> write_discovery_finish(const ConsoleTestDiscoveryState&) override {
    return note("discovery_finish");
  }
  // A missing seed is written as "-", so "run_start 7 -" shows a RunStart with no seed.
  IoResult<void> write_run_start(std::size_t count, std::optional<std::uint64_t> seed) override {
    return note("run_start " + std::to_string(count) + " " + (seed ? std::to_string(*seed) : "-"));
  }
  IoResult<void> write_test_start(const model::TestDesc& desc) override {
    return note("test_start " + std::string(desc.name.as_slice()));
  }
  IoResult<void> write_timeout(const model::TestDesc& desc) override {
    return note("timeout " + std::string(desc.name.as_slice()));
  }
  // The recorded line holds the passed and failed counters as write_result sees them. This shows
  // whether the event was counted before or after the formatter ran.
  IoResult<void> write_result(const model::TestDesc& desc, const TestResult&,
                              const std::optional<model::TestExecTime>&, std::string_view stdout,
                              const ConsoleTestState& state) override {
    if (!log_path.empty()) {
      std::ifstream in(log_path);
      std::ostringstream text;
      text << in.rdbuf();
      log_seen = text.str();
    }
    if (fail_result) return support::io_fail_errno(EPIPE);
    return note("result " + std::string(desc.name.as_slice()) + " [" + std::string(stdout) + "] passed=" +
                std::to_string(state.passed) + " failed=" + std::to_string(state.failed));
  }
  // Recorded directly because it returns IoResult<bool>, not the void result that note() gives.
  IoResult<bool> write_run_finish(const ConsoleTestState&) override {
    calls.push_back("run_finish");
    return true;
  }
  IoResult<void> write_merged_doctests_times(double, double) override { return note("doctests"); }

 private:
  IoResult<void> note(std::string call) {
    calls.push_back(std::move(call));
    return {};
  }
};

// The event has no exec time, and its stdout is empty unless one is given.
model::TestEvent result_event(std::string_view name, TestResult result, std::string stdout = "") {
  model::TestDesc desc;
  desc.name = model::TestName::static_name(name);
  return model::event::Result{model::CompletedTest{0, desc, std::move(result), std::nullopt, std::move(stdout)}};
}

// FilteredOut reaches the state but makes no formatter call. Each RunStart replaces total (2, then
// 7) and does not add to it. TestStart and Timeout are passed on without counting anything.
TEST(OnTestEvent, ForwardsEachEventAndSetsTheAssignedCounters) {
  ConsoleTestState state;
  SpyFormatter out;
  model::TestDesc desc;
  desc.name = model::TestName::static_name("slow_io");

  ASSERT_TRUE(on_test_event(model::event::FilteredOut{3}, state, out).has_value());
  ASSERT_TRUE(on_test_event(model::event::RunStart{2, 42}, state, out).has_value());
  ASSERT_TRUE(on_test_event(model::event::TestStart{desc}, state, out).has_value());
  ASSERT_TRUE(on_test_event(model::event::Timeout{desc}, state, out).has_value());
  ASSERT_TRUE(on_test_event(model::event::RunStart{7, std::nullopt}, state, out).has_value());

  EXPECT_EQ(out.calls, (std::vector<std::string>{"run_start 2 42", "test_start slow_io", "timeout slow_io",
                                                 "run_start 7 -"}));
  EXPECT_EQ(state.filtered_out, 3u);
  EXPECT_EQ(state.total, 7u);
  EXPECT_EQ(state.current_test_count(), 0u);
}

// "a" is shown with passed=0 and "b" with passed=1, so a result is counted only after the
// formatter has written it.
TEST(OnTestEvent, FormatterSeesTheStateBeforeTheResultIsCounted) {
  ConsoleTestState state;
  state.options.display_output = true;
  SpyFormatter out;
  ASSERT_TRUE(on_test_event(result_event("a", TestResult::ok(), "out a"), state, out).has_value());
  ASSERT_TRUE(on_test_event(result_event("b", TestResult::failed()), state, out).has_value());

  EXPECT_EQ(out.calls, (std::vector<std::string>{"result a [out a] passed=0 failed=0",
                                                 "result b [] passed=1 failed=0"}));
  EXPECT_EQ(state.passed, 1u);
  EXPECT_EQ(state.failed, 1u);
  // With display_output on, the passing test's stdout is kept alongside it in not_failures.
  ASSERT_EQ(state.not_failures.size(), 1u);
  EXPECT_EQ(state.not_failures[0].second, "out a");
}

// The spy reads the log file from inside write_result: the line must
// already be there.
TEST(OnTestEvent, LogLineIsWrittenBeforeTheFormatterRuns) {
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the directory that was created.
  char pattern[] = "/tmp/harness_event_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  cli::TestOpts opts;
  opts.logfile = dir + "/run.log";
  auto state = ConsoleTestState::create(opts);
  ASSERT_TRUE(state.has_value());
  SpyFormatter out;
  out.log_path = *opts.logfile;

  ASSERT_TRUE(on_test_event(result_event("t1", TestResult::ok()), *state, out).has_value());
  // The log line is the word "ok", the test name and a newline, and it is already in the file
  // while write_result runs.
  EXPECT_EQ(out.log_seen, "ok t1\n");

  ::unlink(opts.logfile->c_str());
  ::rmdir(dir.c_str());
}

// A result whose reporting failed is neither shown nor counted: the run
// ends with that error and the counters stay as they were.
TEST(OnTestEvent, AnErrorFromTheLogOrTheFormatterSkipsCounting) {
  {
    SCOPED_TRACE("log write fails");
    cli::TestOpts opts;
    // Opening /dev/full works but writing to it fails with ENOSPC, so create succeeds and the
    // failure appears only when the first log line is written.
    opts.logfile = "/dev/full";
    auto state = ConsoleTestState::create(opts);
    ASSERT_TRUE(state.has_value());
    SpyFormatter out;
    const auto handled = on_test_event(result_event("t", TestResult::ok()), *state, out);
    ASSERT_FALSE(handled.has_value());
    EXPECT_EQ(handled.error().message, "cannot write log file `/dev/full`: No space left on device (errno 28)");
    // The formatter was never reached, and no counter or stored output changed.
    EXPECT_TRUE(out.calls.empty());
    EXPECT_EQ(state->current_test_count(), 0u);
    EXPECT_TRUE(state->not_failures.empty());
  }
  {
    SCOPED_TRACE("formatter fails");
    ConsoleTestState state;
    SpyFormatter out;
    out.fail_result = true;
    const auto handled = on_test_event(result_event("t", TestResult::failed()), state, out);
    ASSERT_FALSE(handled.has_value());
    // The formatter's errno is passed through unchanged, and the failed result is not counted.
    EXPECT_EQ(handled.error().code, EPIPE);
    EXPECT_EQ(state.failed, 0u);
    EXPECT_TRUE(state.failures.empty());
  }
}

// The log directory does not exist, so the run fails with NotFound before anything reaches
// standard output.
TEST(RunTestsConsole, LogFileThatCannotBeCreatedEndsTheRunBeforeAnyOutput) {
  cli::TestOpts opts;
  opts.logfile = "/nonexistent-dir-for-harness-tests/run.log";
  opts.color = cli::ColorConfig::Never;
  opts.test_threads = 1;
  // Standard output is redirected before the run, so anything the run prints is captured.
  platform::testing::FdRedirect stdout_pipe(STDOUT_FILENO);
  const auto verdict = run_tests_console(opts, {});
  const std::string printed = stdout_pipe.finish();
  ASSERT_FALSE(verdict.has_value());
  EXPECT_EQ(verdict.error().kind, support::IoErrorKind::NotFound);
  EXPECT_EQ(printed, "");
}

// JSON output, so the summary carries no run time that could vary.
TEST(RunTestsConsole, EmptyRunSucceedsAndLeavesAnEmptyLogFile) {
  // An empty test list still succeeds, the JSON summary reports a test_count of 0, and the log
  // file is created but left empty.
  char pattern[] = "/tmp/harness_run_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  cli::TestOpts opts;
  opts.logfile = dir + "/run.log";
  opts.color = cli::ColorConfig::Never;
  opts.format = cli::OutputFormat::Json;
  opts.test_threads = 1;

  platform::testing::FdRedirect stdout_pipe(STDOUT_FILENO);
  const auto verdict = run_tests_console(opts, {});
  const std::string printed = stdout_pipe.finish();
  ASSERT_TRUE(verdict.has_value());
  EXPECT_TRUE(*verdict);
  EXPECT_NE(printed.find("\"test_count\": 0"), std::string::npos) << printed;
  std::ifstream log(*opts.logfile, std::ios::binary);
  EXPECT_TRUE(log.is_open());
  // peek() returns end-of-file only when the file has no bytes at all.
  EXPECT_EQ(log.peek(), std::ifstream::traits_type::eof());

  ::unlink(opts.logfile->c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace harness::console
