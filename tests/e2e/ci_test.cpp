// End-to-end tests of the CI protocol: shards that cover a suite exactly
// once, the JUnit report of XML_OUTPUT_FILE read by a real XML parser, and
// the premature-exit marker.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "e2e_driver.hpp"

namespace {

using e2e::Invocation;
using e2e::Outcome;

// Builds an invocation of ./fixture_ci in the fixture directory; the env entries are added to the
// minimal environment that run gives every child.
Invocation ci_fixture(std::vector<std::string> args, std::vector<std::string> env = {}) {
  return Invocation{E2E_FIXTURE_DIR, "fixture_ci", std::move(args), std::move(env)};
}

// Scratch files sit in the fixture directory with a "ci_" prefix, e.g. scratch("report.xml") gives
// "<fixture dir>/ci_report.xml"; tests remove them before a run, so a file found afterwards was
// written by that run.
std::string scratch(const std::string& name) { return std::string(E2E_FIXTURE_DIR) + "/ci_" + name; }

// Checks only that the path opens for reading, so an existing but unreadable file counts as
// absent.
bool exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

// The names on the "test <name> ... <result>" lines of a pretty run.
std::vector<std::string> ran(const std::string& out) {
  // The ^ anchor, with regex_search applied to one line at a time, keeps names only from lines
  // that begin with "test "; the name is the first run of non-space characters.
  static const std::regex line(R"(^test (\S+) \.\.\. )");
  std::vector<std::string> names;
  std::istringstream in(out);
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    if (std::regex_search(text, match, line)) names.push_back(match[1]);
  }
  return names;
}

std::vector<std::string> listed() {
  const Outcome outcome = e2e::run(ci_fixture({"--list", "--format", "terse"}));
  std::vector<std::string> names;
  std::istringstream in(outcome.out);
  // Keeps the text before the last ": " of each terse line, so a line "name: kind" yields "name";
  // a line without ": " is kept whole, because rfind then returns npos and substr takes
  // everything.
  for (std::string text; std::getline(in, text);) names.push_back(text.substr(0, text.rfind(": ")));
  return names;
}

TEST(Sharding, EveryTestRunsInExactlyOneShard) {
  const std::vector<std::string> all = listed();
  // Every shard count below is checked against this exact list of 14 names.
  ASSERT_EQ(all.size(), 14u);
  for (const int total : {1, 3, 7}) {
    std::map<std::string, int> runs;
    for (int index = 0; index < total; ++index) {
      const std::string status_file = scratch("shard_status");
      // Removing the status file first means the check below proves that this shard's run created
      // it.
      std::remove(status_file.c_str());
      // One worker thread keeps each pretty "test ... result" line whole so that ran can parse it.
      const Outcome outcome =
          e2e::run(ci_fixture({"--test-threads=1"}, {"TEST_TOTAL_SHARDS=" + std::to_string(total),
                                                     "TEST_SHARD_INDEX=" + std::to_string(index),
                                                     "TEST_SHARD_STATUS_FILE=" + status_file}));
      EXPECT_TRUE(exists(status_file)) << total << "/" << index;
      const std::vector<std::string> names = ran(outcome.out);
      for (const auto& name : names) ++runs[name];
      // Shards share the work evenly: sizes differ by at most one.
      EXPECT_LE(names.size(), (all.size() + static_cast<std::size_t>(total) - 1) / static_cast<std::size_t>(total));
      // With 14 tests the bounds are the ceiling and floor of 14 / total: with 3 shards each runs
      // 4 or 5 tests, with 7 exactly 2, and with 1 all 14.
      EXPECT_GE(names.size(), all.size() / static_cast<std::size_t>(total));
      const bool has_failure = std::find(names.begin(), names.end(), "ci::fails") != names.end();
      // Only the shard that holds ci::fails exits with 101; every other shard must pass with 0.
      EXPECT_EQ(outcome.status, has_failure ? 101 : 0) << outcome.err;
    }
    // Equal sizes, together with a count of 1 for each listed name, rule out a test run in two
    // shards and also a run name that the listing lacks.
    ASSERT_EQ(runs.size(), all.size()) << total;
    for (const auto& name : all) EXPECT_EQ(runs[name], 1) << name << " with " << total << " shards";
  }
}

TEST(Sharding, ListingIgnoresTheShard) {
  const Outcome outcome =
      e2e::run(ci_fixture({"--list", "--format", "terse"}, {"TEST_TOTAL_SHARDS=7", "TEST_SHARD_INDEX=6"}));
  // A listing ignores the shard variables, so index 6 of 7 still lists all 14 names instead of the
  // 2 it would run.
  EXPECT_EQ(outcome.status, 0);
  std::istringstream in(outcome.out);
  std::size_t lines = 0;
  for (std::string text; std::getline(in, text);) ++lines;
  EXPECT_EQ(lines, 14u);
}

// Each testcase as "classname name child-elements", with the suite's counts.
const char kJunitSummary[] = R"(import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for suite in root.iter("testsuite"):
    print("suite", *(suite.get(k) for k in ("name", "tests", "failures", "errors", "skipped")))
for case in root.iter("testcase"):
    print("case", case.get("classname"), case.get("name"), *(child.tag for child in case))
)";

TEST(XmlOutputFile, HoldsTheJunitReportWhileTheConsoleKeepsItsFormat) {
  const std::string report = scratch("report.xml");
  // Removed first so that the comparisons below read the file this run wrote.
  std::remove(report.c_str());
  const Outcome plain = e2e::run(ci_fixture({"--test-threads=1"}));
  // Same arguments as the plain run, so the variable alone must leave standard output unchanged
  // apart from what normalise hides.
  const Outcome outcome = e2e::run(ci_fixture({"--test-threads=1"}, {"XML_OUTPUT_FILE=" + report}));
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(e2e::normalise(outcome.out), e2e::normalise(plain.out));

  // Parses the report with Python's XML parser, so the golden file records structure (suite counts
  // and each case's child tags) rather than raw bytes.
  const Outcome parsed = e2e::run(Invocation{"/usr/bin", "python3", {"-c", kJunitSummary, report}, {}});
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  const std::string message = e2e::compare_with_golden("ci_xml_output.txt", parsed.out);
  EXPECT_TRUE(message.empty()) << message << "\n" << parsed.out;

  // The same document as the JUnit format on standard output.
  const Outcome junit = e2e::run(ci_fixture({"--test-threads=1", "-Zunstable-options", "--format=junit"},
                                            {"ZIMBEL_BOOTSTRAP=1"}));
  // The file and the junit format on standard output must agree once times are normalised.
  EXPECT_EQ(e2e::normalise(e2e::read_file(report)), e2e::normalise(junit.out));
}

TEST(XmlOutputFile, AnUncreatableReportStopsTheRun) {
  // The directory does not exist, so creating the report fails before any output and the run exits
  // with 101.
  const Outcome outcome = e2e::run(ci_fixture({}, {"XML_OUTPUT_FILE=/nonexistent/dir/report.xml"}));
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "error: io error when listing tests: NotFound: cannot create XML_OUTPUT_FILE "
            "`/nonexistent/dir/report.xml`: No such file or directory (errno 2)\n");
}

TEST(PrematureExitFile, IsRemovedAtANormalEndAndStaysAfterAnAbruptOne) {
  const std::string marker = scratch("premature_exit");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    bool marker_left;
  };
  // Only the abrupt end (ci::exits leaving with status 3 under FIXTURE_EXIT=1) keeps the marker; a
  // failing run and a listing remove it just as a passing run does.
  const Case cases[] = {
      {{"ci::a0"}, {}, 0, false},
      {{}, {}, 101, false},  // failing tests are a normal end
      {{"--list"}, {}, 0, false},
      {{"ci::exits"}, {"FIXTURE_EXIT=1"}, 3, true},
  };
  for (const Case& c : cases) {
    std::remove(marker.c_str());
    // A copy, because cases is const; the marker variable is appended to each case's own
    // variables.
    std::vector<std::string> env = c.env;
    env.push_back("TEST_PREMATURE_EXIT_FILE=" + marker);
    const Outcome outcome = e2e::run(ci_fixture(c.args, env));
    EXPECT_EQ(outcome.status, c.status) << c.status << outcome.err;
    EXPECT_EQ(exists(marker), c.marker_left) << c.status;
  }
}

TEST(PrematureExitFile, AnUncreatableMarkerStopsBeforeAnyTest) {
  const Outcome outcome = e2e::run(ci_fixture({}, {"TEST_PREMATURE_EXIT_FILE=/nonexistent/marker"}));
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "error: cannot create TEST_PREMATURE_EXIT_FILE file `/nonexistent/marker`: errno 2 (NotFound): No such "
            "file or directory\n");
}

// A stray argument becomes a filter that selects nothing: by default that
// passes, as it always has; HARNESS_NO_TESTS=error makes it a failure.
TEST(NoTests, SelectingNothingFailsOnlyWhenAskedTo) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"data/input.txt"}, {}, 0, ""},
      {{"data/input.txt"}, {"HARNESS_NO_TESTS=ok"}, 0, ""},
      {{"data/input.txt", "--skip", "x"}, {"HARNESS_NO_TESTS=error"}, 101,
       "error: no test matches the filters `data/input.txt` (HARNESS_NO_TESTS=error)\n"},
      {{"ci::a01"}, {"HARNESS_NO_TESTS=error"}, 0, ""},
      // A shard may rightly be empty.
      {{"ci::a01"}, {"HARNESS_NO_TESTS=error", "TEST_TOTAL_SHARDS=2", "TEST_SHARD_INDEX=1"}, 0, ""},
      {{}, {"HARNESS_NO_TESTS=yes"}, 101, "HARNESS_NO_TESTS is `yes`, should be `error` or `ok`.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Outcome outcome = e2e::run(ci_fixture(c.args, c.env));
    EXPECT_EQ(outcome.status, c.status);
    // An empty expected text matches any standard error, since find("") returns 0; a non-empty one
    // must appear somewhere in it.
    EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
    // Only the case with a stray filter plus --skip meets this condition, and it must still print
    // a summary of zero passed tests before failing.
    if (c.status == 101 && c.args.size() > 1) {
      EXPECT_NE(outcome.out.find("test result: ok. 0 passed"), std::string::npos) << outcome.out;
    }
  }
}

}  // namespace
