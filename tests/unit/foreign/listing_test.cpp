// Listing the fixture suites: names as the harness shows them, the ignored
// ones, and where each test is defined; then listings that are damaged.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "harness/foreign/foreign.hpp"
#include "harness/foreign/gtest.hpp"
#include "tests/unit/foreign/suites.hpp"

namespace {

using harness::foreign::ForeignTest;
using harness::foreign::Framework;

// Checks how the harness reads each framework's test listing. Parameterised rows look up one
// listed test by its harness name and compare its suite, test, ignored flag and location. Plain
// tests then check the order and duplicates a listing keeps, and how Catch2 and GoogleTest console
// output is read. They also check that damaged outputs come back as errors naming the cause, the
// exit status a listing may end with, and the mapping between framework names and the Framework
// enum. The ListedCase and DamagedCase rows feed TEST_P fixtures, and their PrintTo overloads
// decide how gtest shows a row.
struct ListedCase {
  // Selects which fixture's listing foreign_test::find searches for the name.
  Framework framework;
  std::string name;   // the harness name
  std::string suite;  // and what the framework calls it
  std::string test;
  // Set by the rows for a DISABLED_ prefix on either the suite or the test, and for Catch2 names
  // hidden by tags; a Catch2 name starting with "./" leaves it false.
  bool ignored;
};

// gtest uses this overload wherever it prints a parameter. Only the harness name is shown, with
// each control character replaced by '?'. The cast to unsigned char keeps bytes above 0x7F from
// reaching std::iscntrl as negative values.
void PrintTo(const ListedCase& c, std::ostream* os) {
  // A control character in a test's name would end up in CTest's.
  for (const char ch : c.name) *os << (std::iscntrl(static_cast<unsigned char>(ch)) ? '?' : ch);
}

class Listed : public testing::TestWithParam<ListedCase> {};

TEST_P(Listed, NameSuiteAndIgnoredFlag) {
  const ListedCase& c = GetParam();
  // Looks the test up by its full harness name; the fields compared below are what the listing
  // parsed for it.
  const ForeignTest& test = foreign_test::find(c.framework, c.name);
  EXPECT_EQ(test.suite, c.suite);
  EXPECT_EQ(test.test, c.test);
  EXPECT_EQ(test.ignored, c.ignored);
  // Every fixture defines its tests in a file ending in _suite.cpp, and a positive line shows the
  // listing carried a real location.
  EXPECT_TRUE(test.file.ends_with("_suite.cpp")) << test.file;
  EXPECT_GT(test.line, 0u);
}

// Harness names join suite and test with "::", so the split must land on that separator even when
// the suite holds a single ':', a '/' from an instantiation prefix, spaces or quotes.
INSTANTIATE_TEST_SUITE_P(
    Gtest, Listed,
    testing::Values(ListedCase{Framework::Gtest, "Basic::Passes", "Basic", "Passes", false},
                    ListedCase{Framework::Gtest, "Basic::DISABLED_Later", "Basic", "DISABLED_Later", true},
                    ListedCase{Framework::Gtest, "DISABLED_Off::Runs", "DISABLED_Off", "Runs", true},
                    ListedCase{Framework::Gtest, "Prefix/Numbers::IsSmall/2", "Prefix/Numbers", "IsSmall/2", false},
                    ListedCase{Framework::Gtest, "Named/Words::NotEmpty/beta", "Named/Words", "NotEmpty/beta", false},
                    ListedCase{Framework::Gtest, "Typed/1::DefaultIsZero", "Typed/1", "DefaultIsZero", false},
                    ListedCase{Framework::Gtest, "Inst/TypeParamd/0::Copies", "Inst/TypeParamd/0", "Copies", false},
                    ListedCase{Framework::Gtest, "Odd names::comma, [brackets] and \"quotes\"", "Odd names",
                               "comma, [brackets] and \"quotes\"", false},
                    ListedCase{Framework::Gtest, "Odd-suite:x::plain", "Odd-suite:x", "plain", false}));

// Catch2 tests have no suite: the suite stays empty and the harness name equals the test name byte
// for byte, keeping a leading '#', a trailing space and a bell.
INSTANTIATE_TEST_SUITE_P(
    Catch2, Listed,
    testing::Values(ListedCase{Framework::Catch2, "passes", "", "passes", false},
                    ListedCase{Framework::Catch2, "hidden by a dot tag", "", "hidden by a dot tag", true},
                    ListedCase{Framework::Catch2, "hidden by a named dot tag", "", "hidden by a named dot tag", true},
                    ListedCase{Framework::Catch2, "hidden by the hide tag", "", "hidden by the hide tag", true},
                    // Catch2 2.13 gives a leading "./" no meaning: the test runs by default.
                    ListedCase{Framework::Catch2, "./hidden by its name", "", "./hidden by its name", false},
                    ListedCase{Framework::Catch2, "#name with a leading hash", "", "#name with a leading hash", false},
                    ListedCase{Framework::Catch2, "name with trailing space ", "", "name with trailing space ", false},
                    ListedCase{Framework::Catch2, "name with a \a bell", "", "name with a \a bell", false}));

// doctest names get "suite::" only for tests inside a suite; the entity characters must come back
// unescaped, and the row in "skipped suite" expects the ignored flag there too.
INSTANTIATE_TEST_SUITE_P(
    Doctest, Listed,
    testing::Values(ListedCase{Framework::Doctest, "passes", "", "passes", false},
                    ListedCase{Framework::Doctest, "skipped", "", "skipped", true},
                    ListedCase{Framework::Doctest, "not skipped", "", "not skipped", false},
                    ListedCase{Framework::Doctest, "skipped suite::skipped with its suite", "skipped suite",
                               "skipped with its suite", true},
                    ListedCase{Framework::Doctest, "first suite::in a suite", "first suite", "in a suite", false},
                    ListedCase{Framework::Doctest, "name <with> & entities", "", "name <with> & entities", false},
                    ListedCase{Framework::Doctest, "name with a \a bell", "", "name with a \a bell", false}));

// The listing keeps the order the executable reports, not a sorted one: "Basic::FailsWithMessage"
// sorts before "Basic::Passes" yet must come second.
TEST(Listing, GtestKeepsTheRunOrder) {
  const auto& tests = foreign_test::listing(Framework::Gtest);
  ASSERT_GE(tests.size(), 3u);
  EXPECT_EQ(tests[0].name, "Basic::Passes");
  EXPECT_EQ(tests[1].name, "Basic::FailsWithMessage");
}

// Two tests share the test name "same name" and two share the whole harness name "twice"; the
// listing must keep both of each rather than merge them.
TEST(Listing, DoctestKeepsEveryTestOfTheSameName) {
  int same_name = 0;
  int twice = 0;
  for (const ForeignTest& t : foreign_test::listing(Framework::Doctest)) {
    // Each bool adds 1 when it matches, so the sums count the matches.
    same_name += t.test == "same name";
    twice += t.name == "twice";
  }
  EXPECT_EQ(same_name, 2);
  EXPECT_EQ(twice, 2);
}

struct DamagedCase {
  std::string label;
  Framework framework;
  // One string per listing run the framework needs; Catch2 rows give two, and a single one is
  // refused.
  std::vector<std::string> outputs;
  std::string error;  // a piece of the expected message
};

// Rows print by label only, so failure output stays short and free of raw control bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label; }

// A custom main may print before and after Catch2 lists: its lines have no
// location and are not tests.
TEST(Catch2Listing, SkipsTheProgramsOwnLines) {
  // The second output names only "hidden", and that test comes back ignored. Lines without a tab
  // and "@file:line", such as "Running tests" and "done", yield no test.
  const auto tests = harness::foreign::parse_listing(
      Framework::Catch2, {"Running tests\npasses\t@a.cpp:1\nhidden\t@a.cpp:2\ndone\n", "Running tests\nhidden\t@a.cpp:2\n"});
  ASSERT_TRUE(tests.has_value()) << tests.error();
  ASSERT_EQ(tests->size(), 2u);
  EXPECT_EQ((*tests)[0].name, "passes");
  EXPECT_FALSE((*tests)[0].ignored);
  EXPECT_EQ((*tests)[1].name, "hidden");
  EXPECT_TRUE((*tests)[1].ignored);
}

// GoogleTest's printed listing is read only when every line is plainly a
// suite or a test; anything else sends the run to the XML listing.
TEST(GtestConsoleListing, ReadsPlainListingsAndRefusesTheRest) {
  using harness::foreign::gtest::parse_console_listing;
  // The "Running main()" banner may come before the first suite. A "  # TypeParam" or "  #
  // GetParam()" note is dropped whole, even the "  # y" inside the printed value, leaving "n/0".
  const auto tests = parse_console_listing(
      "Running main() from gtest_main.cc\nA.\n  b\n  DISABLED_c\nP/S/0.  # TypeParam = int\n  t\n"
      "Q/R.\n  n/0  # GetParam() = (1, \"x  # y\")\n");
  ASSERT_TRUE(tests.has_value());
  std::vector<std::string> names;
  // Folding suite, test, name and the ignored mark into one string lets a single comparison check
  // all four fields and the order.
  for (const ForeignTest& t : *tests) names.push_back(t.suite + "|" + t.test + "|" + t.name + (t.ignored ? "|off" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"A|b|A::b", "A|DISABLED_c|A::DISABLED_c|off", "P/S/0|t|P/S/0::t",
                                             "Q/R|n/0|Q/R::n/0"}));
  // Each row is output for which parse_console_listing must return no value, with a label that is
  // printed when it does not.
  const struct {
    const char* what;
    const char* out;
  } refused[] = {
      {"no test: maybe no GoogleTest executable", ""},
      {"a suite without tests", "A.\n"},
      {"a test before any suite", "  orphan\n"},
      {"a space in a suite", "Odd names.\n  x\n"},
      {"punctuation in a test", "A.\n  comma, x\n"},
      {"a dot inside a suite", "A.B.\n  c\n"},
      {"the program's own line", "hello\nA.\n  b\n"},
      {"the banner after the listing began", "A.\n  b\nRunning main() from x\n"},
      {"an empty test name", "A.\n  \n"},
  };
  for (const auto& c : refused) EXPECT_FALSE(parse_console_listing(c.out).has_value()) << c.what;
}

// On a real executable: the same tests, in the same order, as the XML
// listing, for every test the printed form can name.
TEST(GtestConsoleListing, AgreesWithTheXmlListing) {
  // The extra negative filter keeps the "Odd" suites out of the printed listing, since their names
  // cannot be carried there, so both sides hold the same tests.
  const auto step = harness::foreign::quick_listing_step(Framework::Gtest);
  ASSERT_TRUE(step.has_value());
  std::vector<std::string> args = step->args;
  args.push_back("--gtest_filter=-Odd*");
  const auto printed = harness::foreign::gtest::parse_console_listing(
      foreign_test::run(FOREIGN_GTEST_SUITE, args, foreign_test::scratch_path("unused")).out);
  ASSERT_TRUE(printed.has_value());
  std::vector<ForeignTest> expected;
  // The printed form has no location, so file and line are cleared before comparing the rest of
  // each ForeignTest.
  for (ForeignTest t : foreign_test::listing(Framework::Gtest)) {
    if (t.suite.starts_with("Odd")) continue;
    t.file.clear();
    t.line = 0;
    expected.push_back(std::move(t));
  }
  // Guards against agreement on a nearly empty listing.
  EXPECT_GT(expected.size(), 10u);
  EXPECT_EQ(*printed, expected);
  // The whole listing has names only the XML form can carry.
  EXPECT_FALSE(harness::foreign::parse_quick_listing(
                   Framework::Gtest, foreign_test::run(FOREIGN_GTEST_SUITE, step->args, foreign_test::scratch_path("unused")).out)
                   .has_value());
}

class DamagedListing : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedListing, IsAnErrorThatSaysWhy) {
  const DamagedCase& c = GetParam();
  const auto tests = harness::foreign::parse_listing(c.framework, c.outputs);
  // ASSERT_FALSE stops the test before error() is read on a success.
  ASSERT_FALSE(tests.has_value());
  EXPECT_NE(tests.error().find(c.error), std::string::npos) << tests.error();
}

// Opens the XML listing down to an unclosed <testsuite>, so each row appends a testcase and
// decides whether the elements are closed.
const std::string kGtestHead = "<?xml version=\"1.0\"?>\n<testsuites tests=\"1\">\n  <testsuite name=\"S\">\n";

// In "gtest unclosed" the testcase closes but <testsuite> and <testsuites> never do, hence "ends
// inside". In "catch2 hidden unknown" the second output names a test the first lacks.
INSTANTIATE_TEST_SUITE_P(
    All, DamagedListing,
    testing::Values(
        DamagedCase{"gtest empty", Framework::Gtest, {""}, "no root element"},
        DamagedCase{"gtest truncated", Framework::Gtest, {kGtestHead + "    <testcase name=\"T\" li"}, "malformed"},
        DamagedCase{"gtest unclosed", Framework::Gtest, {kGtestHead + "    <testcase name=\"T\"/>\n"}, "ends inside"},
        DamagedCase{"gtest wrong root", Framework::Gtest, {"<doctest/>"}, "expected <testsuites>"},
        DamagedCase{"gtest nameless test",
                    Framework::Gtest,
                    {kGtestHead + "<testcase line=\"3\"/></testsuite></testsuites>"},
                    "without a name"},
        DamagedCase{"gtest bad line",
                    Framework::Gtest,
                    {kGtestHead + "<testcase name=\"T\" line=\"x3\"/></testsuite></testsuites>"},
                    "bad line number"},
        DamagedCase{"gtest garbage after", Framework::Gtest, {"<testsuites/><x/>"}, "second root"},
        DamagedCase{"catch2 bad line number", Framework::Catch2, {"passes\t@a.cpp:x\n", ""}, "bad line number"},
        DamagedCase{"catch2 hidden unknown", Framework::Catch2, {"a\t@a.cpp:1\n", "b\t@a.cpp:2\n"}, "missing"},
        DamagedCase{"catch2 one output", Framework::Catch2, {"a\t@a.cpp:1\n"}, "takes 2 outputs"},
        DamagedCase{"doctest truncated", Framework::Doctest, {"<doctest binary=\"x\">\n  <TestCase name=\"a\""}, "malformed"},
        DamagedCase{"doctest bad entity", Framework::Doctest, {"<doctest><TestCase name=\"&bogus;\"/></doctest>"},
                    "unknown entity"},
        DamagedCase{"doctest nameless", Framework::Doctest, {"<doctest><TestCase line=\"1\"/></doctest>"},
                    "without a name"}),
    [](const testing::TestParamInfo<DamagedCase>& param_info) {
      std::string name;
      // Test names may hold only letters, digits and '_', so every other byte of the label becomes
      // '_': "gtest empty" gives "gtest_empty".
      for (const char c : param_info.param.label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(ListingStatus, Catch2ExitsWithTheCountOthersWithZero) {
  using harness::foreign::check_listing_status;
  // Raw wait statuses: a normal exit with code n is n << 8, so 3 << 8 is exit 3, while 11 with a
  // zero high byte is death by signal 11.
  constexpr int kExit3 = 3 << 8;
  constexpr int kSegv = 11;
  // Exit 3 is accepted from Catch2 alone, no framework accepts the signal, and doctest accepts 0.
  EXPECT_TRUE(check_listing_status(Framework::Catch2, kExit3).has_value());
  EXPECT_FALSE(check_listing_status(Framework::Gtest, kExit3).has_value());
  EXPECT_FALSE(check_listing_status(Framework::Doctest, kExit3).has_value());
  EXPECT_FALSE(check_listing_status(Framework::Catch2, kSegv).has_value());
  EXPECT_TRUE(check_listing_status(Framework::Doctest, 0).has_value());
}

TEST(ParseFramework, KnowsTheThreeNames) {
  for (const Framework f : {Framework::Gtest, Framework::Catch2, Framework::Doctest})
    EXPECT_EQ(harness::foreign::parse_framework(harness::foreign::framework_name(f)), f);
  // Matching is case-sensitive, so "GTest" is refused, and the error lists the accepted names.
  const auto unknown = harness::foreign::parse_framework("GTest");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_NE(unknown.error().find("gtest, catch2 or doctest"), std::string::npos);
}

}  // namespace
