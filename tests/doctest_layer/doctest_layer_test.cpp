// The doctest layer against doctest itself: the fixture suites built both
// ways give the same tests and verdicts (the doctest build run under
// harness-run, the layer build in process), the same listings for the
// same doctest flags, and the layer's report matches its approved output.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e_driver.hpp"

namespace {

const std::string kBin = LAYER_BIN_DIR;

e2e::Invocation layer(const std::string& program, std::vector<std::string> args) {
  return {kBin, program, std::move(args), {"ZIMBEL_BOOTSTRAP=1"}};
}

e2e::Invocation native(const std::string& program, std::vector<std::string> args) {
  return {kBin, program, std::move(args), {}};
}

// The doctest build under harness-run, with the same harness arguments.
e2e::Invocation under_harness_run(const std::string& program, std::vector<std::string> args) {
  const std::string path = HARNESS_RUN;
  const std::size_t slash = path.rfind('/');
  args.insert(args.begin(), kBin + "/" + program);
  return {path.substr(0, slash), path.substr(slash + 1), std::move(args),
          {"ZIMBEL_BOOTSTRAP=1", "HARNESS_FRAMEWORK=doctest"}};
}

const std::vector<std::string> kJson{"-Z", "unstable-options", "--format", "json", "--include-ignored"};

// Test name -> verdict ("ok", "failed", "ignored") from a JSON event stream.
std::map<std::string, std::string> verdicts(const std::string& events) {
  static const std::regex test_event(R"re("type": "test", "name": "((?:[^"\\]|\\.)*)", "event": "(ok|failed|ignored)")re");
  std::map<std::string, std::string> result;
  for (auto it = std::sregex_iterator(events.begin(), events.end(), test_event); it != std::sregex_iterator(); ++it)
    result[(*it)[1]] = (*it)[2];
  return result;
}

std::string summary(const std::string& events) {
  // Filtered-out counts differ: harness-run sees only what the main lets doctest list.
  static const std::regex suite_end(R"re("type": "suite", "event": "(ok|failed)", "passed": (\d+), "failed": (\d+), "ignored": (\d+))re");
  std::smatch m;
  return std::regex_search(events, m, suite_end) ? m[0].str() : "no summary in:\n" + events;
}

struct Pair {
  const char* native;
  const char* layer;
};

class Verdicts : public testing::TestWithParam<Pair> {};

// Every test of the doctest build, by the name harness-run gives it, has
// the same verdict in the layer build, and no test is missing or extra.
TEST_P(Verdicts, MatchDoctestUnderHarnessRun) {
  const e2e::Outcome expected = e2e::run(under_harness_run(GetParam().native, kJson));
  const e2e::Outcome actual = e2e::run(layer(GetParam().layer, kJson));
  const auto expected_verdicts = verdicts(expected.out);
  ASSERT_FALSE(expected_verdicts.empty()) << expected.out << expected.err;
  EXPECT_EQ(verdicts(actual.out), expected_verdicts) << actual.out << actual.err;
  // harness-run counts a name doctest registers twice (a type listed twice)
  // twice; in process it is one test that runs both.
  const std::regex finished(R"re("type": "test", "name": .*"event": "(ok|failed|ignored)")re");
  const auto events = std::distance(std::sregex_iterator(expected.out.begin(), expected.out.end(), finished),
                                    std::sregex_iterator());
  if (static_cast<std::size_t>(events) == expected_verdicts.size()) {
    EXPECT_EQ(summary(actual.out), summary(expected.out));
  }
  EXPECT_EQ(actual.status, expected.status) << actual.err;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Verdicts,
                         testing::Values(Pair{"doctest_native_suite", "doctest_layer_suite"},
                                         Pair{"doctest_native_suite", "doctest_layer_suite17"},
                                         Pair{"doctest_native_own_main", "doctest_layer_own_main"},
                                         Pair{"doctest_native_samples", "doctest_layer_samples"}),
                         [](const testing::TestParamInfo<Pair>& info) { return std::string(info.param.layer); });

// The layer's own report, one test at a time, as approved.
TEST(Report, MatchesTheApprovedOutput) {
  const e2e::Outcome run = e2e::run(layer("doctest_layer_suite", {"--test-threads", "1"}));
  EXPECT_EQ(run.status, 101);
  const std::string problem = e2e::compare_with_golden("doctest_layer_suite.out", e2e::normalise(run.out));
  EXPECT_TRUE(problem.empty()) << problem;
}

// doctest's query flags print what doctest prints, for the same filters,
// in their short, long and dt- prefixed forms.
TEST(Flags, ListingsMatchDoctest) {
  const std::vector<std::vector<std::string>> cases{
      {"-ltc"},
      {"--list-test-cases"},
      {"--dt-list-test-cases"},
      {"-ltc", "-tc=*fails*"},
      {"-ltc", "--test-case=a plain test case,APPROX*"},
      {"-ltc", "-tc=*approx*", "-cs"},
      {"-ltc", "-ts=checks"},
      {"-ltc", "--dt-test-suite=*suite*", "--dt-test-case-exclude=*fails*"},
      {"-ltc", "-tce=*fail*,*check*"},
      {"-ltc", "-tse=checks,exceptions"},
      {"-ltc", "-sf=*checks.cpp"},
      {"-ltc", "-sfe=*checks.cpp"},
      {"-ltc", "-ns"},
      {"-ltc", "-tc=templated*"},
      {"-lts"},
      {"-lts", "-ns"},
      {"-c"},
      {"--count", "-tc=nothing matches this"},
  };
  for (const auto& args : cases) {
    const e2e::Outcome expected = e2e::run(native("doctest_native_suite", args));
    const e2e::Outcome actual = e2e::run(layer("doctest_layer_suite", args));
    std::string shown;
    for (const auto& arg : args) shown += arg + " ";
    EXPECT_EQ(actual.out, expected.out) << shown;
    EXPECT_EQ(actual.status, 0) << shown << actual.err;
  }
}

std::set<std::string> listed(const std::string& listing) {
  std::set<std::string> names;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find('\n', start);
    const std::string line = listing.substr(start, end - start);
    if (line.rfind("[doctest]", 0) != 0 && line.rfind("=====", 0) != 0 && !line.empty()) names.insert(line);
    start = end == std::string::npos ? listing.size() : end + 1;
  }
  return names;
}

// A run under doctest's filters runs exactly what doctest would list.
TEST(Flags, FiltersRunWhatDoctestSelects) {
  const std::vector<std::vector<std::string>> filters{
      {"-tc=*approx*"}, {"-ts=exceptions", "-tce=*fails*"}, {"--dt-tc=nothing at all"}, {"-tc=*skipped*", "-ns"},
      {"-tc=a plain test case,-tc=ignored"}, {"-tc=*with a comma*"}};
  for (const auto& filter : filters) {
    std::vector<std::string> list_args = filter;
    list_args.push_back("-ltc");
    const std::set<std::string> expected = listed(e2e::run(native("doctest_native_suite", list_args)).out);
    std::vector<std::string> run_args = kJson;
    run_args.pop_back();  // without --include-ignored: -ns decides
    run_args.insert(run_args.end(), filter.begin(), filter.end());
    const e2e::Outcome run = e2e::run(layer("doctest_layer_suite", run_args));
    std::set<std::string> ran;
    for (const auto& [name, verdict] : verdicts(run.out)) {
      if (verdict == "ignored") continue;
      const std::size_t colons = name.find("::");
      ran.insert(colons == std::string::npos ? name : name.substr(colons + 2));
    }
    EXPECT_EQ(ran, expected) << filter.front() << "\n" << run.out << run.err;
  }
}

// What the layer cannot do in process is refused with a message, not
// silently ignored.
TEST(Flags, RefusesDoctestOptionsItCannotHonour) {
  for (const std::string arg : {"--subcase=x", "-ob=rand", "--abort-after=2", "-r=xml", "-tc"}) {
    const e2e::Outcome run = e2e::run(layer("doctest_layer_suite", {arg}));
    EXPECT_EQ(run.status, 101) << arg;
    EXPECT_NE(run.err.find("error:"), std::string::npos) << arg << run.err;
  }
}

// -r=junit -o=PATH writes the harness's JUnit report to PATH.
TEST(Flags, JunitReporterWritesTheReportFile) {
  const std::string path = testing::TempDir() + "doctest_layer_junit.xml";
  std::remove(path.c_str());
  const e2e::Outcome run = e2e::run(layer("doctest_layer_suite", {"-r=junit", "-o=" + path, "-tc=a plain test case"}));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string report = e2e::read_file(path);
  EXPECT_NE(report.find("<testsuites"), std::string::npos) << report;
  EXPECT_NE(report.find("a plain test case"), std::string::npos) << report;
}

// The help text names doctest's flags, then the harness's own options.
TEST(Flags, HelpNamesBothKindsOfOptions) {
  const e2e::Outcome run = e2e::run(layer("doctest_layer_suite", {"--help"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("--test-case=<filters>"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--test-threads"), std::string::npos) << run.out;
}

// A test file linked with harness::doctest_main runs like one that defines
// DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN.
TEST(Main, LinkedMainRunsTheTests) {
  const e2e::Outcome run = e2e::run(layer("doctest_layer_linked_main", {"-ts=logging", "-tce=*fail*"}));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("test logging::info and capture pass quietly ... ok"), std::string::npos) << run.out;
}

}  // namespace
