// The JSON format: every object's exact text, the stdout member rules, and
// one write per object without flushing.
#include "harness/formatters/json.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/unit/formatters/recording_output.hpp"

namespace harness::formatters {
namespace {

using model::TestResult;
using testing::bench_test;
using testing::Recording;
using testing::unit_test;
using namespace std::chrono_literals;

// The formatter writes into recording_. Every object must arrive as one write, and the fixture
// checks this after each test.
class JsonFormatterTest : public ::testing::Test {
 protected:
  // Checks the line rule on the way: each object is one write, never flushed.
  void TearDown() override {
    for (const std::string& write : recording_->writes) {
      // Requires the first newline to be the last byte, so each write carries exactly one line.
      EXPECT_EQ(write.find('\n'), write.size() - 1) << write;
    }
    EXPECT_EQ(recording_->flushes, 0u);
  }

  // Only bytes is cleared, not writes, so the returned text is this one result while TearDown
  // still sees every write.
  std::string result_line(const model::TestDesc& desc, const TestResult& result,
                          std::optional<model::TestExecTime> exec_time = std::nullopt, std::string_view stdout = "") {
    recording_->bytes.clear();
    EXPECT_TRUE(formatter_.write_result(desc, result, exec_time, stdout, state_).has_value());
    return recording_->bytes;
  }

  std::shared_ptr<Recording> recording_ = std::make_shared<Recording>();
  JsonFormatter formatter_{testing::recording_location(recording_)};
  console::ConsoleTestState state_;
};

TEST_F(JsonFormatterTest, ListingObjects) {
  // The name's quotes and backslash and the path's backslash and tab must be escaped; the forward
  // slash is left as it is.
  model::TestDesc desc = unit_test("tests::\"quoted\"\\name");
  desc.source_file = "src\\dir/a\tb.rs";
  desc.start_line = 3;
  desc.start_col = 5;
  desc.end_line = 4;
  desc.end_col = 6;
  model::TestDesc ignored = bench_test("b1");
  ignored.ignore = true;
  ignored.ignore_message = "slow";
  // In the completed object, total is tests plus benchmarks (1 + 1 = 2), and ignored is reported
  // separately.
  console::ConsoleTestDiscoveryState discovery;
  discovery.tests = 1;
  discovery.benchmarks = 1;
  discovery.ignored = 1;

  ASSERT_TRUE(formatter_.write_discovery_start().has_value());
  ASSERT_TRUE(formatter_.write_test_discovered(desc, "test").has_value());
  ASSERT_TRUE(formatter_.write_test_discovered(ignored, "benchmark").has_value());
  ASSERT_TRUE(formatter_.write_discovery_finish(discovery).has_value());

  EXPECT_EQ(recording_->writes.size(), 4u);
  EXPECT_EQ(recording_->bytes,
            "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
            "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"tests::\\\"quoted\\\"\\\\name\", "
            "\"ignore\": false, \"ignore_message\": \"\", \"source_path\": \"src\\\\dir/a\\tb.rs\", "
            "\"start_line\": 3, \"start_col\": 5, \"end_line\": 4, \"end_col\": 6 }\n"
            "{ \"type\": \"benchmark\", \"event\": \"discovered\", \"name\": \"b1\", \"ignore\": true, "
            "\"ignore_message\": \"slow\", \"source_path\": \"\", \"start_line\": 0, \"start_col\": 0, "
            "\"end_line\": 0, \"end_col\": 0 }\n"
            "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 1, \"benchmarks\": 1, \"total\": 2, "
            "\"ignored\": 1 }\n");
}

TEST_F(JsonFormatterTest, RunStartTestStartAndTimeoutObjects) {
  // shuffle_seed appears only when a seed is passed.
  ASSERT_TRUE(formatter_.write_run_start(2, std::nullopt).has_value());
  ASSERT_TRUE(formatter_.write_run_start(12, 42).has_value());
  ASSERT_TRUE(formatter_.write_test_start(unit_test("a\x1b::b")).has_value());
  ASSERT_TRUE(formatter_.write_timeout(unit_test("slow")).has_value());

  EXPECT_EQ(recording_->bytes,
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 2 }\n"
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 12, \"shuffle_seed\": 42 }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"a\\u001b::b\" }\n"
            "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": \"slow\" }\n");
}

TEST_F(JsonFormatterTest, ResultObjectsByKind) {
  model::TestDesc ignored_with_message = unit_test("a::i");
  ignored_with_message.ignore_message = "needs \"net\"";
  // 12300 microseconds is 0.0123 seconds, the value each timed line shows.
  const model::TestExecTime time{12300us};

  // With no time and no output, only type, name and event appear.
  EXPECT_EQ(result_line(unit_test("a::b"), TestResult::ok()),
            "{ \"type\": \"test\", \"name\": \"a::b\", \"event\": \"ok\" }\n");
  EXPECT_EQ(result_line(unit_test("a::c"), TestResult::failed(), time, "boom\n"),
            "{ \"type\": \"test\", \"name\": \"a::c\", \"event\": \"failed\", \"exec_time\": 0.0123, "
            "\"stdout\": \"boom\\n\" }\n");
  // The message's newline is escaped. There is no stdout member because the output passed in is
  // empty.
  EXPECT_EQ(result_line(unit_test("a::d"), TestResult::failed_with_message("test did not panic as expected\nat x")),
            "{ \"type\": \"test\", \"name\": \"a::d\", \"event\": \"failed\", "
            "\"message\": \"test did not panic as expected\\nat x\" }\n");
  // For a time-limit failure, event stays "failed" and a reason member follows stdout.
  EXPECT_EQ(result_line(unit_test("a::e"), TestResult::timed_failed(), time, "late"),
            "{ \"type\": \"test\", \"name\": \"a::e\", \"event\": \"failed\", \"exec_time\": 0.0123, "
            "\"stdout\": \"late\", \"reason\": \"time limit exceeded\" }\n");
  // The message comes from the description's ignore_message; without one, the ignored object has
  // no message member at all.
  EXPECT_EQ(result_line(ignored_with_message, TestResult::ignored()),
            "{ \"type\": \"test\", \"name\": \"a::i\", \"event\": \"ignored\", \"message\": \"needs \\\"net\\\"\" }\n");
  EXPECT_EQ(result_line(unit_test("a::j"), TestResult::ignored()),
            "{ \"type\": \"test\", \"name\": \"a::j\", \"event\": \"ignored\" }\n");
}

TEST_F(JsonFormatterTest, ExecTimesAreShortestDecimals) {
  // Whole seconds print without a fraction (2s gives "2"), and 1500 microseconds gives 0.0015.
  EXPECT_EQ(result_line(unit_test("t"), TestResult::ok(), model::TestExecTime{2s}),
            "{ \"type\": \"test\", \"name\": \"t\", \"event\": \"ok\", \"exec_time\": 2 }\n");
  EXPECT_EQ(result_line(unit_test("t"), TestResult::ok(), model::TestExecTime{1500us}),
            "{ \"type\": \"test\", \"name\": \"t\", \"event\": \"ok\", \"exec_time\": 0.0015 }\n");
}

TEST_F(JsonFormatterTest, StdoutMemberRules) {
  struct Case {
    const char* label;
    bool display_output;
    TestResult result;
    std::string_view output;
    bool has_stdout;
  };
  // A passing result includes stdout only when display_output is on. Failing and ignored results
  // always include it, and empty output never does.
  const Case cases[] = {
      {"passing, successes hidden", false, TestResult::ok(), "x", false},
      {"passing, successes shown", true, TestResult::ok(), "x", true},
      {"failing", false, TestResult::failed(), "x", true},
      {"ignored", false, TestResult::ignored(), "x", true},
      {"failing, empty output", true, TestResult::failed(), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    state_.options.display_output = c.display_output;
    const std::string line = result_line(unit_test("t"), c.result, std::nullopt, c.output);
    // The first check confirms the value; the second confirms that no stdout key appears when none
    // is expected.
    EXPECT_EQ(line.find("\"stdout\": \"x\"") != std::string::npos, c.has_stdout) << line;
    EXPECT_EQ(line.find("stdout") != std::string::npos, c.has_stdout) << line;
  }
}

TEST_F(JsonFormatterTest, StdoutIsDecodedLossilyThenEscaped) {
  EXPECT_EQ(result_line(unit_test("t"), TestResult::failed(), std::nullopt, "caf\xc3\xa9 \xff\"\x7f"),
            "{ \"type\": \"test\", \"name\": \"t\", \"event\": \"failed\", "
            "\"stdout\": \"caf\xc3\xa9 \xef\xbf\xbd\\\"\\u007f\" }\n");
}

TEST_F(JsonFormatterTest, BenchObjectHasNoTimeNorStdout) {
  model::BenchSamples samples;
  samples.ns_iter_summ.median = 2500.25;
  samples.ns_iter_summ.max = 2600;
  samples.ns_iter_summ.min = 2400.5;
  state_.options.display_output = true;

  // Bench objects leave out exec_time and stdout even with display_output on and output supplied.
  // deviation is max minus min: 2600 - 2400.5 = 199.5.
  EXPECT_EQ(result_line(bench_test("b\"1"), TestResult::bench(samples), model::TestExecTime{1s}, "printed"),
            "{ \"type\": \"bench\", \"name\": \"b\\\"1\", \"median\": 2500.25, \"deviation\": 199.5 }\n");
  // Once mb_s is set, a mib_per_second member follows deviation.
  samples.mb_s = 640;
  EXPECT_EQ(result_line(bench_test("b2"), TestResult::bench(samples)),
            "{ \"type\": \"bench\", \"name\": \"b2\", \"median\": 2500.25, \"deviation\": 199.5, "
            "\"mib_per_second\": 640 }\n");
}

TEST_F(JsonFormatterTest, SuiteEndObject) {
  state_.passed = 3;
  state_.ignored = 1;
  state_.measured = 2;
  state_.filtered_out = 4;
  state_.exec_time = model::TestSuiteExecTime{2s};
  const auto ok = formatter_.write_run_finish(state_);
  ASSERT_TRUE(ok.has_value());
  // With no failures the suite event is "ok" and write_run_finish returns true.
  EXPECT_TRUE(*ok);

  // A time-limit failure counts in failed like any other.
  state_.failed = 1;
  // The time-limit failure is added only for realism; the failed count printed comes from
  // state_.failed, and the call now returns false.
  state_.time_failures.emplace_back(unit_test("slow"), "");
  state_.exec_time = model::TestSuiteExecTime{1500us};
  const auto failed = formatter_.write_run_finish(state_);
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(*failed);

  // Without a suite time, the exec_time member is left out.
  state_.exec_time.reset();
  ASSERT_TRUE(formatter_.write_run_finish(state_).has_value());

  EXPECT_EQ(recording_->bytes,
            "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 3, \"failed\": 0, \"ignored\": 1, "
            "\"measured\": 2, \"filtered_out\": 4, \"exec_time\": 2 }\n"
            "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 3, \"failed\": 1, \"ignored\": 1, "
            "\"measured\": 2, \"filtered_out\": 4, \"exec_time\": 0.0015 }\n"
            "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 3, \"failed\": 1, \"ignored\": 1, "
            "\"measured\": 2, \"filtered_out\": 4 }\n");
}

TEST_F(JsonFormatterTest, MergedDoctestsReport) {
  ASSERT_TRUE(formatter_.write_merged_doctests_times(12.5, 3).has_value());
  EXPECT_EQ(recording_->bytes, "{ \"type\": \"report\", \"total_time\": 12.5, \"compilation_time\": 3 }\n");
}

TEST_F(JsonFormatterTest, WriteErrorIsReturned) {
  // With no writes left, the recording refuses the next write; the test expects that refusal as a
  // BrokenPipe error.
  recording_->writes_left = 0;
  const auto result = formatter_.write_test_start(unit_test("t"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, support::IoErrorKind::BrokenPipe);
}

}  // namespace
}  // namespace harness::formatters
