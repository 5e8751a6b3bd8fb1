// End-to-end tests of a test's life ending early or running again: skips
// at run time in every format and under CTest, repeated rounds, checks
// that a statement ends its process, and time limits that end hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "e2e_driver.hpp"

namespace {

using e2e::Invocation;
using e2e::Outcome;

Invocation lifecycle(std::vector<std::string> args, std::vector<std::string> env = {},
                     std::string fixture = "fixture_lifecycle") {
  env.insert(env.begin(), "ZIMBEL_BOOTSTRAP=1");
  Invocation invocation{E2E_FIXTURE_DIR, std::move(fixture), std::move(args), std::move(env)};
  invocation.timeout_seconds = 60;
  return invocation;
}

// A run whose standard output is approved in golden/<golden>.out, with a
// thread per test and with persistent workers; when child_golden is set,
// also with a child process per test (both worker modes), approved in
// golden/<child_golden>.out.
struct Scenario {
  std::string golden;
  std::vector<std::string> args;
  std::vector<std::string> env;
  int status;
  std::string child_golden;
  std::string fixture = "fixture_lifecycle";
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.golden; }

class Approved : public testing::TestWithParam<Scenario> {};

TEST_P(Approved, InEveryModeOfRunning) {
  const Scenario& s = GetParam();
  struct Mode {
    std::vector<std::string> env;
    const std::string& golden;
  };
  std::vector<Mode> modes{{{}, s.golden}, {{"HARNESS_REUSE_THREADS=1"}, s.golden}};
  if (!s.child_golden.empty()) {
    modes.push_back({{"FIXTURE_CHILD=1"}, s.child_golden});
    modes.push_back({{"FIXTURE_CHILD=1", "HARNESS_REUSE_THREADS=1"}, s.child_golden});
  }
  for (const Mode& mode : modes) {
    std::string label;
    for (const auto& variable : mode.env) label += variable + " ";
    SCOPED_TRACE(label);
    std::vector<std::string> env = s.env;
    env.insert(env.end(), mode.env.begin(), mode.env.end());
    const Outcome outcome = e2e::run(lifecycle(s.args, env, s.fixture));
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, s.status) << outcome.err;
    const std::string message = e2e::compare_with_golden(mode.golden + ".out", e2e::normalise(outcome.out));
    EXPECT_TRUE(message.empty()) << message << "\n" << outcome.out;
  }
}

const std::vector<std::string> kSerial{"--test-threads=1"};
const std::vector<std::string> kJson{"--test-threads=1", "-Zunstable-options", "--format=json"};
const std::vector<std::string> kJunit{"--test-threads=1", "-Zunstable-options", "--format=junit"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const Scenario kScenarios[] = {
    // A skip is an ignored test with its reason; a failed check before it
    // still fails the test; a skip ends every section and passes through a
    // catch of std::exception.
    {"lifecycle_skip_pretty", with(kSerial, {"skip::"}), {}, 101, "lifecycle_skip_pretty_child"},
    {"lifecycle_skip_terse", with(kSerial, {"--format=terse", "skip::"}), {}, 101, "lifecycle_skip_terse_child"},
    {"lifecycle_skip_json", with(kJson, {"skip::"}), {}, 101, "lifecycle_skip_json_child"},
    {"lifecycle_skip_junit", with(kJunit, {"skip::"}), {}, 101, "lifecycle_skip_junit_child"},
    // Every round reports in full; the flake fails the second of three.
    {"lifecycle_repeat", with(kSerial, {"repeat::"}), {"HARNESS_REPEAT=3"}, 101, ""},
    {"lifecycle_repeat_until_fail", with(kSerial, {"repeat::"}), {"HARNESS_REPEAT=until-fail:5"}, 101, ""},
    {"lifecycle_repeat_steady", with(kSerial, {"repeat::steady"}), {"HARNESS_REPEAT=2"}, 0,
     "lifecycle_repeat_steady"},
    // Each round shuffles with the next seed, which its first line prints.
    {"lifecycle_repeat_shuffled", with(kSerial, {"-Zunstable-options", "--shuffle-seed=7", "repeat::steady", "repeat::third", "skip::passes"}),
     {"HARNESS_REPEAT=3"}, 0, ""},
    // Death and exit checks that pass and fail, each failure saying how the
    // child ended and what it wrote on standard error.
    {"lifecycle_death", with(kSerial, {"death::"}), {}, 101, "lifecycle_death_child"},
    // Hangs end at their limits, their output up to then shown: in this
    // process the thread is left behind, a child process is killed (one
    // deaf to SIGTERM too). The run's default applies to tests without a
    // limit of their own.
    {"lifecycle_limit", with(kSerial, {"limit::"}), {"HARNESS_TEST_TIMEOUT_MS=300"}, 101, "lifecycle_limit_child",
     "fixture_limits"},
    {"lifecycle_limit_json", with(kJson, {"limit::hangs", "limit::finishes_in_time"}), {}, 101,
     "lifecycle_limit_json_child", "fixture_limits"},
    {"lifecycle_limit_junit", with(kJunit, {"limit::hangs", "limit::finishes_in_time"}), {}, 101,
     "lifecycle_limit_junit_child", "fixture_limits"},
};

std::string scenario_name(const testing::TestParamInfo<Scenario>& info) { return info.param.golden; }

INSTANTIATE_TEST_SUITE_P(Lifecycle, Approved, testing::ValuesIn(kScenarios), scenario_name);

TEST(Repeat, AMalformedCountStopsTheRunWithAMessage) {
  for (const char* value : {"0", "x", "-2", "3 ", "until-fail:", "until-fail:0", "until-fail", "2:until-fail"}) {
    SCOPED_TRACE(value);
    const Outcome outcome = e2e::run(lifecycle({"repeat::steady"}, {std::string("HARNESS_REPEAT=") + value}));
    EXPECT_EQ(outcome.status, 101);
    EXPECT_NE(outcome.err.find(std::string("HARNESS_REPEAT is `") + value +
                               "`, should be a positive number of rounds, or `until-fail:` and one."),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(TimeLimit, AMalformedDefaultStopsTheRunWithAMessage) {
  for (const char* value : {"x", "-1", "1.5", "100ms", " 100"}) {
    SCOPED_TRACE(value);
    const Outcome outcome =
        e2e::run(lifecycle({"limit::finishes_in_time"}, {std::string("HARNESS_TEST_TIMEOUT_MS=") + value}, "fixture_limits"));
    EXPECT_EQ(outcome.status, 101);
    EXPECT_NE(outcome.err.find(std::string("HARNESS_TEST_TIMEOUT_MS is `") + value +
                               "`, should be a number of milliseconds (0 for no limit)."),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  // 0 and empty: no limit.
  for (const char* value : {"0", ""}) {
    const Outcome outcome =
        e2e::run(lifecycle({"limit::finishes_in_time"}, {std::string("HARNESS_TEST_TIMEOUT_MS=") + value}, "fixture_limits"));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
  }
}

// Hangs running side by side with a test that takes seconds, in every
// mode: each ends at its limit while the others go on, nothing a
// given-up test prints later shows anywhere, and the run ends long before
// the driver would kill it.
TEST(TimeLimit, HangsEndWhileOtherTestsRunOn) {
  for (const auto& env : std::vector<std::vector<std::string>>{
           {}, {"HARNESS_REUSE_THREADS=1"}, {"FIXTURE_CHILD=1"}, {"FIXTURE_CHILD=1", "HARNESS_REUSE_THREADS=1"}}) {
    SCOPED_TRACE(env.empty() ? "thread per test" : env.back());
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = e2e::run(lifecycle({"--test-threads=3", "limit::"}, env, "fixture_limits"));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_EQ(outcome.status, 101);
    EXPECT_NE(outcome.out.find("test result: FAILED. 4 passed; 5 failed; 0 ignored"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("printed before the limit"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("printed after the limit"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err.find("printed after the limit"), std::string::npos) << outcome.err;
  }
}

// Death checks from many worker threads at once, in every mode: each
// child stops at its own test's check.
TEST(Death, ChecksRunConcurrentlyOnWorkerThreads) {
  for (const auto& env : std::vector<std::vector<std::string>>{
           {}, {"HARNESS_REUSE_THREADS=1"}, {"FIXTURE_CHILD=1"}, {"FIXTURE_CHILD=1", "HARNESS_REUSE_THREADS=1"}}) {
    SCOPED_TRACE(env.empty() ? "thread per test" : env.back());
    const Outcome outcome = e2e::run(lifecycle({"--test-threads=4", "death::"}, env));
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 101);
    EXPECT_NE(outcome.out.find("test result: FAILED. 4 passed; 7 failed; 0 ignored"), std::string::npos)
        << outcome.out;
  }
}

// CTest's verdict on the discovered tests of fixture_vanish that skip
// (tests/e2e/CMakeLists.txt), one per format: skipped, not passed.
TEST(SkipUnderCtest, CountsAsSkippedInEveryFormat) {
  const std::filesystem::path ctest(E2E_CTEST);
  Invocation invocation{ctest.parent_path(), ctest.filename(),
                        {"--test-dir", E2E_FIXTURE_DIR, "-R", R"(^guard\.[a-z]+\.skip\.)"}, {}};
  invocation.timeout_seconds = 120;
  const Outcome outcome = e2e::run(invocation);
  ASSERT_FALSE(outcome.timed_out);
  static const std::regex verdict(R"(guard\.([a-z]+)\.skip\.vanish::ends_as_told \.+\s*(\S+))");
  std::map<std::string, std::string> verdicts;
  std::istringstream in(outcome.out);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, verdict)) verdicts[match[1]] = match[2];
  }
  const std::map<std::string, std::string> expected{
      {"json", "***Skipped"}, {"junit", "***Skipped"}, {"pretty", "***Skipped"}, {"terse", "***Skipped"}};
  EXPECT_EQ(verdicts, expected) << outcome.out;
}

}  // namespace
