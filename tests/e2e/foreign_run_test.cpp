// End-to-end tests of harness-run on suites written with GoogleTest,
// Catch2 and doctest (tests/foreign/fixtures): the same report whether
// tests run in batches or each alone, on one worker or reused ones, and
// the harness's formats and selection over foreign tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_driver.hpp"

namespace {

using e2e::Invocation;
using e2e::Outcome;

Invocation harness_run(const std::string& framework, std::vector<std::string> args, std::vector<std::string> env = {},
                       const std::string& executable = "") {
  const std::string suite = executable.empty() ? "foreign_" + framework + "_suite" : executable;
  args.insert(args.begin(), std::string(E2E_FOREIGN_DIR) + "/" + suite);
  env.insert(env.begin(), "ZIMBEL_BOOTSTRAP=1");
  const std::string path = E2E_HARNESS_RUN;
  const auto slash = path.rfind('/');
  Invocation invocation{path.substr(0, slash), path.substr(slash + 1), std::move(args), std::move(env)};
  invocation.timeout_seconds = 120;
  return invocation;
}

// Hides what differs between machines and runs: the source tree's place,
// the frameworks' own timings.
std::string normalised(std::string text) {
  text = e2e::normalise(std::move(text));
  const std::string source = std::string(E2E_SOURCE_DIR) + "/";
  for (std::size_t at = text.find(source); at != std::string::npos; at = text.find(source, at))
    text.replace(at, source.size(), "");
  static const std::regex millis(R"(\(\d+ ms( total)?\))");
  return std::regex_replace(text, millis, "({ms}$1)");
}

class Suites : public testing::TestWithParam<std::string> {};

// Batches give what single runs give: every failure and skip is run again
// alone, so verdicts and shown output agree byte for byte.
TEST_P(Suites, ReportTheSameInEveryMode) {
  const std::string& framework = GetParam();
  for (const auto& env : std::vector<std::vector<std::string>>{
           {}, {"HARNESS_RUN_BATCH=1"}, {"HARNESS_REUSE_THREADS=0"}, {"HARNESS_RUN_BATCH=2"}}) {
    SCOPED_TRACE(env.empty() ? "default" : env.front());
    const Outcome outcome = e2e::run(harness_run(framework, {"--test-threads=1"}, env));
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 101) << outcome.err;
    const std::string message = e2e::compare_with_golden("foreign_" + framework + ".out", normalised(outcome.out));
    EXPECT_TRUE(message.empty()) << message;
  }
}

// The `test ... ok` lines of a pretty report, sorted.
std::string result_lines(const std::string& out) {
  static const std::regex line(R"((^|\n)(test [^\n]*))");
  std::string lines;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) lines += (*it)[2].str() + "\n";
  return e2e::sorted_lines(normalised(lines));
}

// Two workers: results arrive in another order, the same ones.
TEST_P(Suites, GiveTheSameResultsOnTwoWorkers) {
  const std::string& framework = GetParam();
  const Outcome serial = e2e::run(harness_run(framework, {"--test-threads=1"}));
  for (const auto& env : std::vector<std::vector<std::string>>{{}, {"HARNESS_RUN_BATCH=1"}}) {
    SCOPED_TRACE(env.empty() ? "default" : env.front());
    const Outcome parallel = e2e::run(harness_run(framework, {"--test-threads=2"}, env));
    ASSERT_FALSE(parallel.timed_out);
    EXPECT_EQ(parallel.status, serial.status);
    EXPECT_EQ(result_lines(parallel.out), result_lines(serial.out));
  }
}

INSTANTIATE_TEST_SUITE_P(ForeignRun, Suites, testing::Values("gtest", "catch2", "doctest"));

// The harness's listing, filters and machine-readable formats over a
// foreign suite.
TEST(ForeignRun, ListsFiltersAndReportsInTheHarnessFormats) {
  const Outcome list = e2e::run(harness_run("gtest", {"--list", "--format=terse"}));
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("Prefix/Numbers::IsSmall/0: test\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("Basic::Passes: test\n"), std::string::npos) << list.out;

  const Outcome exact = e2e::run(harness_run("gtest", {"--exact", "Basic::Passes", "Skip::WithReason"}));
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_NE(exact.out.find("test Skip::WithReason ... ignored, needs a GPU"), std::string::npos) << exact.out;
  EXPECT_NE(exact.out.find("1 passed; 0 failed; 1 ignored; 0 measured; 28 filtered out"), std::string::npos)
      << exact.out;

  const Outcome json =
      e2e::run(harness_run("gtest", {"-Zunstable-options", "--format=json", "--exact", "Basic::FailsWithMessage"}));
  EXPECT_EQ(json.status, 101);
  EXPECT_NE(json.out.find(R"("name": "Basic::FailsWithMessage", "event": "failed", "stdout": ")"), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("one is not two"), std::string::npos) << json.out;

  // The JSON listing shows where each test is defined, also for a suite of
  // plain names, which a run lists from GoogleTest's printed listing.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--list", "--format=terse"},
                                               std::vector<std::string>{"-Zunstable-options", "--list", "--format=json"}}) {
    const Outcome plain = e2e::run(harness_run("gtest", args, {}, "foreign_gtest_count"));
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("D::T9"), std::string::npos) << plain.out;
    if (args.back() == "--format=json") {
      EXPECT_NE(plain.out.find(R"(gtest_count.cpp", "start_line": )"), std::string::npos) << plain.out;
    }
  }
}

// A foreign test that hangs ends at the run's time limit, with what it
// printed until then, in every worker mode; the others pass.
TEST(ForeignRun, AHangEndsAtTheTimeLimit) {
  for (const auto& env : std::vector<std::vector<std::string>>{{}, {"HARNESS_REUSE_THREADS=0"}}) {
    std::vector<std::string> with_limit = env;
    with_limit.push_back("HARNESS_TEST_TIMEOUT_MS=300");
    const Outcome outcome = e2e::run(harness_run("gtest", {"--test-threads=2"}, with_limit, "foreign_gtest_hang"));
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 101);
    EXPECT_NE(outcome.out.find("[ RUN      ] Hang.Forever\nabout to hang\n---- Hang::Forever stderr ----\n"
                               "note: test did not finish within 300 ms\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("1 passed; 1 failed; 0 ignored"), std::string::npos) << outcome.out;
  }
}

// How often each test ran and in how many children, from the lines the
// counting suite appends ("Suite.Name pid").
struct Runs {
  std::map<std::string, int> per_test;
  std::set<std::string> children;
};

Runs read_runs(const std::string& path) {
  Runs runs;
  std::istringstream lines(e2e::read_file(path));
  std::string name, pid;
  while (lines >> name >> pid) {
    ++runs.per_test[name];
    runs.children.insert(pid);
  }
  return runs;
}

// Two workers claim batches side by side, in whichever order they come:
// no test may run twice in a round (a test's side effects would happen
// twice), and a repeated run batches its later rounds as its first.
TEST(ForeignRun, RunsEveryTestOnceARoundInFewChildren) {
  const std::string path = testing::TempDir() + "harness_run_counts.txt";
  struct Case {
    std::vector<std::string> env;
    int rounds;
  };
  for (const Case& c : std::vector<Case>{{{}, 1}, {{"HARNESS_REPEAT=3"}, 3}}) {
    // Which worker asks first varies from run to run.
    for (int attempt = 0; attempt < 8; ++attempt) {
      SCOPED_TRACE("rounds " + std::to_string(c.rounds) + ", attempt " + std::to_string(attempt));
      std::remove(path.c_str());
      std::vector<std::string> env = c.env;
      env.push_back("COUNT_FILE=" + path);
      const Outcome outcome = e2e::run(harness_run("gtest", {"--test-threads=2"}, env, "foreign_gtest_count"));
      ASSERT_FALSE(outcome.timed_out);
      ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
      const Runs runs = read_runs(path);
      EXPECT_EQ(runs.per_test.size(), 40u);
      for (const auto& [name, count] : runs.per_test) EXPECT_EQ(count, c.rounds) << name;
      // Two batches a round, side by side.
      EXPECT_LE(runs.children.size(), static_cast<std::size_t>(2 * c.rounds));
    }
  }
  std::remove(path.c_str());
}

// Tests that print GoogleTest's markers themselves get their real
// verdicts, in batches and alone; the fake pass that one of them prints
// for a failing test after it counts for nothing.
TEST(ForeignRun, FakeMarkersPassNothing) {
  static const std::regex result_line(R"(^test (\S+) \.\.\. (ok|FAILED|ignored)(, .*)?$)");
  const std::map<std::string, std::string> expected{
      {"Forge::ExitsAfterFakeEnd", "FAILED"}, {"Forge::FailsAfterItsOwnOk", "FAILED"},
      {"Forge::SkipsAfterItsOwnOk", "ignored"}, {"Plain::Fails", "FAILED"},
      {"Plain::P0", "ok"}, {"Plain::P1", "ok"}, {"Plain::P2", "ok"}, {"Plain::P3", "ok"}, {"Plain::P4", "ok"},
      {"Plain::P5", "ok"}, {"Plain::P6", "ok"}, {"Plain::P7", "ok"}, {"Plain::P8", "ok"}, {"Plain::P9", "ok"}};
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> modes{
      {{"--test-threads=2"}, {}}, {{"--test-threads=1"}, {}}, {{"--test-threads=2"}, {"HARNESS_RUN_BATCH=1"}}};
  for (const auto& [args, env] : modes) {
    SCOPED_TRACE(args.front() + (env.empty() ? "" : " " + env.front()));
    const Outcome outcome = e2e::run(harness_run("gtest", args, env, "foreign_gtest_forger"));
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 101);
    std::map<std::string, std::string> verdicts;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (std::regex_match(line, match, result_line)) verdicts[match[1]] = match[2];
    }
    EXPECT_EQ(verdicts, expected) << outcome.out;
  }
}

TEST(ForeignRun, RefusesWhatIsNotATestExecutable) {
  const std::string path = E2E_HARNESS_RUN;
  const auto slash = path.rfind('/');
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string message;
  };
  const std::string fifo = testing::TempDir() + "harness_run_fifo";
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<Case> cases{
      {{"/bin/true"}, {}, "error: `/bin/true` is not a GoogleTest, Catch2 or doctest test executable"},
      {{"/nonexistent/tests"}, {}, "error: cannot read `/nonexistent/tests`"},
      // Neither may keep the run waiting or reading for ever.
      {{fifo}, {}, "error: cannot read `" + fifo + "`: it is a FIFO, not a regular file"},
      {{"/dev/zero"}, {}, "error: cannot read `/dev/zero`: it is a character device, not a regular file"},
      {{}, {}, "error: no test executable given"},
      {{"/bin/true"}, {"HARNESS_FRAMEWORK=junit"}, "HARNESS_FRAMEWORK is `junit`, should be gtest, catch2 or doctest."},
      {{"/bin/true"}, {"HARNESS_FRAMEWORK=gtest"}, "error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = e2e::run(Invocation{path.substr(0, slash), path.substr(slash + 1), c.args, c.env});
    EXPECT_EQ(outcome.status, 101);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  std::remove(fifo.c_str());
}

}  // namespace
