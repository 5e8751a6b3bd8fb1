// Every listed test of each fixture, run by its exact name: exactly that
// test runs, whatever punctuation its name holds. Tests the framework
// cannot distinguish are refused instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/foreign/catch2.hpp"
#include "harness/foreign/doctest.hpp"
#include "harness/foreign/foreign.hpp"
#include "harness/foreign/gtest.hpp"
#include "tests/unit/foreign/suites.hpp"

namespace {

using harness::foreign::ForeignTest;
using harness::foreign::Framework;
using harness::foreign::ReportedTest;
using harness::foreign::Verdict;

// The tests a child actually ran, as the framework tells it.
std::vector<std::string> tests_that_ran(Framework framework, const foreign_test::Finished& child) {
  std::vector<ReportedTest> reported;
  switch (framework) {
    case Framework::Gtest:
      // The console, so that a test that ends the run counts too.
      reported = harness::foreign::gtest::read_console(foreign_test::listing(framework), child.out).tests;
      break;
    case Framework::Catch2:
      reported = harness::foreign::catch2::read_report(child.report.value_or("")).tests;
      break;
    case Framework::Doctest:
      // doctest reports every test it did not select as skipped.
      for (ReportedTest& r : harness::foreign::doctest::read_report(child.report.value_or("")).tests)
        if (r.verdict != Verdict::Skipped || !r.finished) reported.push_back(std::move(r));
      break;
  }
  std::vector<std::string> names;
  for (const ReportedTest& r : reported) names.push_back(r.suite.empty() ? r.test : r.suite + "::" + r.test);
  return names;
}

class RoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, EachTestRunsAloneByItsExactName) {
  const Framework framework = harness::foreign::parse_framework(GetParam()).value();
  const std::vector<ForeignTest>& listing = foreign_test::listing(framework);
  ASSERT_GT(listing.size(), 20u);
  int refused = 0;
  for (const ForeignTest& test : listing) {
    SCOPED_TRACE(test.name);
    const std::string report = foreign_test::scratch_path("round-trip");
    const std::vector<ForeignTest> targets{test};
    const auto args = harness::foreign::run_args(framework, targets, listing, report);
    if (!args) {
      ++refused;
      continue;
    }
    const foreign_test::Finished child = foreign_test::run(foreign_test::suite_path(framework), *args, report);
    // The reports escape control characters in names; Catch2's trims them too.
    std::string expected = test.name;
    if (framework == Framework::Catch2) expected = harness::foreign::catch2::written_name(test.name);
    if (framework == Framework::Doctest) expected = harness::foreign::xml_writer_form(test.name);
    EXPECT_EQ(tests_that_ran(framework, child), std::vector<std::string>{expected}) << child.out;
  }
  // Only the pairs the fixtures hold on purpose: Catch2's "Case Only" and
  // "case only", doctest's two "twice".
  EXPECT_EQ(refused, framework == Framework::Gtest ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(All, RoundTrip, testing::Values("gtest", "catch2", "doctest"));

TEST(RoundTrip, ABatchRunsExactlyItsTests) {
  const Framework framework = Framework::Gtest;
  const std::vector<ForeignTest> targets{foreign_test::find(framework, "Odd names::star*name"),
                                         foreign_test::find(framework, "Odd names::dash-name"),
                                         foreign_test::find(framework, "Odd-suite:x::plain")};
  const std::string report = foreign_test::scratch_path("batch");
  const auto args = harness::foreign::run_args(framework, targets, foreign_test::listing(framework), report);
  ASSERT_TRUE(args.has_value()) << args.error();
  const foreign_test::Finished child = foreign_test::run(foreign_test::suite_path(framework), *args, report);
  EXPECT_EQ(tests_that_ran(framework, child),
            (std::vector<std::string>{"Odd names::star*name", "Odd names::dash-name", "Odd-suite:x::plain"}));
}

}  // namespace
