// GoogleTest's flags on a layer-built executable (the discover fixture):
// each is run for real and judged by its effect, by an approved output, or
// against the same file built with GoogleTest.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_driver.hpp"

namespace {

using e2e::Invocation;
using e2e::Outcome;

// Runs the layer-built discover executable with these arguments and extra environment entries;
// nothing in this file passes an environment except the filter test. native() runs the GoogleTest
// build of the same file so that the two outputs can be compared.
Outcome layer(std::vector<std::string> args, std::vector<std::string> env = {}) {
  return e2e::run(Invocation{GTEST_LAYER_BIN_DIR, "gtest_layer_discover", std::move(args), std::move(env)});
}

// The GoogleTest build's output, without the line its gtest_main adds.
Outcome native(std::vector<std::string> args) {
  Outcome outcome = e2e::run(Invocation{GTEST_LAYER_BIN_DIR, "gtest_layer_discover_native", std::move(args), {}});
  // GoogleTest's gtest_main prints this banner first. Erasing up to and including the first
  // newline leaves output that can be compared byte for byte with the layer's.
  if (outcome.out.starts_with("Running main() from ")) outcome.out.erase(0, outcome.out.find('\n') + 1);
  return outcome;
}

// One worker, no colour: the output is the same from run to run.
std::vector<std::string> steady(std::vector<std::string> args) {
  // The flags go after the caller's own, and "--test-threads" and "1" are two separate arguments,
  // so this yields, for example, {"--gtest_filter=Box.*", "--gtest_color=no", "--test-threads",
  // "1"}.
  args.insert(args.end(), {"--gtest_color=no", "--test-threads", "1"});
  return args;
}

void expect_golden(const std::string& name, const Outcome& outcome) {
  // The output is normalised before comparison, and an empty message means it matched. On a
  // mismatch, both the difference and the raw output are printed.
  const std::string message = e2e::compare_with_golden(name, e2e::normalise(outcome.out));
  EXPECT_TRUE(message.empty()) << message << "\n" << outcome.out;
}

// The "test ... ok" lines, in their order.
std::string test_lines(const std::string& text) {
  std::string lines;
  std::size_t start = 0;
  // Only lines ending in '\n' are examined, and the "test result:" summary is dropped because it
  // also starts with "test ". For example, "test A ... ok\ntest result: ok\n" yields "test A ...
  // ok\n".
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    if (text.compare(start, 5, "test ") == 0 && text.compare(start, 12, "test result:") != 0) lines += text.substr(start, end + 1 - start);
  return lines;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(GtestFlags, ListTestsPrintsGoogleTestsOwnListing) {
  // The three cases are the full list, a filter with positive and negative patterns, and a filter
  // that matches nothing. Each must print exactly what GoogleTest prints, with an empty stderr.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--gtest_list_tests"},
                                              {"--gtest_list_tests", "--gtest_filter=*Empty*:Small/*-*/2"},
                                              {"--gtest_list_tests", "--gtest_filter=Nothing.*"}}) {
    const Outcome ours = layer(args);
    const Outcome theirs = native(args);
    EXPECT_EQ(ours.status, 0) << ours.err;
    // args.back() tells which of the three cases failed.
    EXPECT_EQ(ours.out, theirs.out) << args.back();
    EXPECT_EQ(ours.err, "");
  }
}

TEST(GtestFlags, FilterRunsOnlyWhatItNames) {
  const Outcome outcome = layer(steady({"--gtest_filter=Box.*:Small/Sizes.Positive/1"}));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  expect_golden("flags_filter.out", outcome);
}

TEST(GtestFlags, FilterFromTheEnvironmentAndEmptyFilterAsGoogleTestReadsThem) {
  const Outcome from_env = layer(steady({}), {"GTEST_FILTER=Discovered.*"});
  EXPECT_EQ(from_env.status, 0) << from_env.err;
  // Only the Discovered tests run, so the summary counts just them: one passes and one is ignored.
  EXPECT_NE(from_env.out.find("1 passed; 0 failed; 1 ignored"), std::string::npos) << from_env.out;
  // The command line wins over the variable.
  const Outcome both = layer(steady({"--gtest_filter=Box.*"}), {"GTEST_FILTER=Discovered.*"});
  EXPECT_NE(both.out.find("test Box::HoldsValue ... ok"), std::string::npos) << both.out;
  EXPECT_EQ(both.out.find("Discovered::Plain"), std::string::npos) << both.out;
  // An empty filter selects nothing, as GoogleTest's; nothing is no failure.
  const Outcome empty = layer(steady({"--gtest_filter="}));
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_NE(empty.out.find("0 passed; 0 failed; 0 ignored"), std::string::npos) << empty.out;
}

TEST(GtestFlags, AlsoRunDisabledTestsRunsThemWithTheirVerdict) {
  const Outcome outcome = layer(steady({"--gtest_also_run_disabled_tests", "--gtest_filter=Discovered.*"}));
  // Status 101 is the failing exit used throughout this file; running the disabled tests makes the
  // run report a failure.
  EXPECT_EQ(outcome.status, 101);
  expect_golden("flags_also_run_disabled.out", outcome);
}

TEST(GtestFlags, XmlOutputWritesTheReportWhereAsked) {
  const std::string dir = testing::TempDir() + "gtest_layer_xml";
  // Reports from an earlier run are removed first so that a stale file cannot satisfy the checks
  // below; removing a file that is absent simply fails and is ignored.
  std::remove((dir + "/named.xml").c_str());
  std::remove((dir + "/test_detail.xml").c_str());
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);

  const Outcome named = layer(steady({"--gtest_output=xml:" + dir + "/named.xml"}));
  EXPECT_EQ(named.status, 0) << named.err;
  // The harness's JUnit report: the disabled test counts as skipped.
  const std::string report = e2e::read_file(dir + "/named.xml");
  // Seven tests are counted with one skipped, yet only six <testcase> elements are expected.
  EXPECT_NE(report.find("tests=\"7\" skipped=\"1\""), std::string::npos) << report;
  EXPECT_EQ(count(report, "<testcase "), 6u) << report;
  EXPECT_NE(report.find("<testcase classname=\"Box\" name=\"HoldsValue\""), std::string::npos) << report;

  // A directory gets GoogleTest's default file name.
  const Outcome in_dir = layer(steady({"--gtest_output=xml:" + dir + "/"}));
  EXPECT_EQ(in_dir.status, 0) << in_dir.err;
  EXPECT_EQ(count(e2e::read_file(dir + "/test_detail.xml"), "<testcase "), 6u);

  const Outcome json = layer(steady({"--gtest_output=json:" + dir + "/x.json"}));
  // Only the xml: form is accepted; json: stops the run with status 101 and a message on stderr.
  EXPECT_EQ(json.status, 101);
  EXPECT_NE(json.err.find("--gtest_output supports xml:PATH only"), std::string::npos) << json.err;
}

TEST(GtestFlags, RepeatRunsTheTestsThatManyTimes) {
  const Outcome twice = layer(steady({"--gtest_repeat=3", "--gtest_filter=Box.*"}));
  EXPECT_EQ(twice.status, 0) << twice.err;
  // Three repeats of one test print its ok line three times.
  EXPECT_EQ(count(twice.out, "test Box::HoldsValue ... ok"), 3u) << twice.out;
  // A repeat count of zero runs no test but still exits with status 0.
  const Outcome none = layer(steady({"--gtest_repeat=0"}));
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(count(none.out, " ... ok"), 0u) << none.out;
}

TEST(GtestFlags, BriefPrintsTheTerseReport) {
  const Outcome outcome = layer(steady({"--gtest_brief=1", "--gtest_filter=Box.*:Discovered.*"}));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  expect_golden("flags_brief.out", outcome);
}

TEST(GtestFlags, ShuffleWithASeedGivesOnePermutationPerSeed) {
  const auto order = [](const std::string& seed) {
    // Each call is a separate process run, so equal results show that the seed alone fixes the
    // order.
    return test_lines(layer(steady({"--gtest_shuffle", "--gtest_random_seed=" + seed})).out);
  };
  const std::string first = order("7");
  EXPECT_EQ(first, order("7"));
  // Sorting both line sets and comparing them shows that the shuffle loses or adds no test, only
  // reorders them.
  EXPECT_EQ(e2e::sorted_lines(first), e2e::sorted_lines(test_lines(layer(steady({})).out)));
}

TEST(GtestFlags, UnknownGoogleTestFlagIsAnError) {
  // The three cases are an unknown name, a known name with extra letters, and the bare prefix. No
  // steady() flags are added here, so the error line is the only output.
  for (const char* flag : {"--gtest_frobnicate", "--gtest_filterx=A.*", "--gtest_"}) {
    const Outcome outcome = layer({flag});
    EXPECT_EQ(outcome.status, 101) << flag;
    EXPECT_EQ(outcome.out, "") << flag;
    EXPECT_EQ(outcome.err, std::string("error: unknown GoogleTest flag `") + flag + "`\n");
  }
  // A flag that takes a number rejects words, with its own message.
  const Outcome bad_number = layer({"--gtest_repeat=two"});
  EXPECT_EQ(bad_number.status, 101);
  EXPECT_EQ(bad_number.err, "error: --gtest_repeat takes a whole number, not `two`\n");
}

}  // namespace
