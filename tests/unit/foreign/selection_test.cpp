// How each framework's selection is built and checked, without running
// anything: the escapes, the emulated matching, and the refusals when the
// framework's filters cannot distinguish tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/foreign/catch2.hpp"
#include "harness/foreign/doctest.hpp"
#include "harness/foreign/gtest.hpp"

namespace {

using harness::foreign::ForeignTest;

// Checks each framework's test selection without running an executable: how names become filter
// patterns, the harness's own emulation of each framework's matching, and refusal when no filter
// can single a test out. filter_for and filters_for take the targets and the whole listing. Each
// result is then tested against every listed test with filter_selects or filters_select.
// gtest_test and named build ForeignTest values in the order name, suite, test, ignored, file,
// line; named leaves "::" out when the suite is empty.
ForeignTest gtest_test(const std::string& suite, const std::string& test) {
  return {suite + "::" + test, suite, test, false, "a.cpp", 1};
}

ForeignTest named(const std::string& suite, const std::string& test, const std::string& file = "a.cpp",
                  std::uint32_t line = 1) {
  return {suite.empty() ? test : suite + "::" + test, suite, test, false, file, line};
}

TEST(GtestSelection, WildcardsStandForTheReservedCharacters) {
  // '-', ':', '*' and '?' all become the one-character wildcard '?', while the '.' between suite
  // and test stays.
  EXPECT_EQ(harness::foreign::gtest::pattern_for("A-b.c:d*e?f"), "A?b.c?d?e?f");
  EXPECT_TRUE(harness::foreign::gtest::filter_selects("A?b.c", "A-b.c"));
  EXPECT_FALSE(harness::foreign::gtest::filter_selects("A?b.c", "A-b.cc"));
  // Patterns after '-' exclude; with nothing before it every test is selected, so "-X.*" keeps
  // "A.b" and "*-X.*:A.*" drops it.
  EXPECT_TRUE(harness::foreign::gtest::filter_selects("-X.*", "A.b"));
  EXPECT_FALSE(harness::foreign::gtest::filter_selects("*-X.*:A.*", "A.b"));
}

TEST(GtestSelection, ExcludesTestsTheWildcardsAlsoMatch) {
  const std::vector<ForeignTest> listing{gtest_test("S", "a*b"), gtest_test("S", "aXb"), gtest_test("S", "ab")};
  const auto filter = harness::foreign::gtest::filter_for({&listing[0], 1}, listing);
  ASSERT_TRUE(filter.has_value()) << filter.error();
  // "S.a?b" also matches "aXb", so that test is appended as an exclusion; "ab" is too short for
  // '?' and needs none.
  EXPECT_EQ(*filter, "S.a?b-S.aXb");
  for (const ForeignTest& t : listing)
    EXPECT_EQ(harness::foreign::gtest::filter_selects(*filter, t.suite + "." + t.test), t.test == "a*b") << t.test;
}

TEST(GtestSelection, RefusesNamesThatDifferOnlyInReservedCharacters) {
  const std::vector<ForeignTest> listing{gtest_test("S", "a*b"), gtest_test("S", "a-b")};
  const auto filter = harness::foreign::gtest::filter_for({&listing[0], 1}, listing);
  // "a-b" yields the same pattern "S.a?b" as "a*b", so no exclusion can separate them, and the
  // error names the test that cannot be told apart.
  ASSERT_FALSE(filter.has_value());
  EXPECT_NE(filter.error().find("S.a-b"), std::string::npos) << filter.error();
  // Together they can run.
  EXPECT_TRUE(harness::foreign::gtest::filter_for(listing, listing).has_value());
}

struct PatternCase {
  std::string name;
  std::string pattern;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class Catch2Pattern : public testing::TestWithParam<PatternCase> {};

TEST_P(Catch2Pattern, EscapesWhatTheFilterParserWouldSplit) {
  const auto pattern = harness::foreign::catch2::pattern_for(GetParam().name);
  ASSERT_TRUE(pattern.has_value());
  EXPECT_EQ(*pattern, GetParam().pattern);
}

// ',', '[', '\', '"' and a leading '~' or '-' get a backslash, as do spaces around a leading '~'.
// '~' and '-' inside a name stay, a leading "exclude:" is written "Exclude:", and '*' is kept.
INSTANTIATE_TEST_SUITE_P(
    All, Catch2Pattern,
    testing::Values(PatternCase{"plain name", "plain name"}, PatternCase{"a, b", "a\\, b"},
                    PatternCase{"a [b] c", "a \\[b] c"}, PatternCase{"back\\slash", "back\\\\slash"},
                    PatternCase{"~tilde", "\\~tilde"}, PatternCase{"[tag", "\\[tag"},
                    PatternCase{"\"quoted\"", "\\\"quoted\""}, PatternCase{" ~ x", "\\ \\~\\ x"},
                    PatternCase{"-dash", "\\-dash"}, PatternCase{"a-b ~c", "a-b ~c"},
                    PatternCase{"exclude:x", "Exclude:x"}, PatternCase{"a*b", "a*b"}));

TEST(Catch2Selection, SomeNamesCannotBeExpressed) {
  // Empty or blank names, a lone '~' and the last of these mixed names have no pattern.
  for (const std::string name : {"", "   ", "~", "[\"~ "})
    EXPECT_FALSE(harness::foreign::catch2::pattern_for(name).has_value()) << "`" << name << "`";
}

TEST(Catch2Selection, MatchesAsCatch2Does) {
  using harness::foreign::catch2::pattern_selects;
  // Matching ignores case and a trailing space, '*' is a wildcard only at either end, and
  // "exclude:" inside a pattern is plain text.
  EXPECT_TRUE(pattern_selects("Case Only", "case only"));
  EXPECT_TRUE(pattern_selects("name ", "name"));
  EXPECT_TRUE(pattern_selects("*tail", "the tail"));
  EXPECT_TRUE(pattern_selects("head*", "header"));
  EXPECT_TRUE(pattern_selects("a*b", "a*b"));
  EXPECT_FALSE(pattern_selects("a*b", "aXb"));
  EXPECT_TRUE(pattern_selects("exclude:x", "exclude:x"));
}

TEST(Catch2Selection, RefusesTestsItCannotDistinguish) {
  const std::vector<ForeignTest> listing{named("", "Case Only"), named("", "case only"), named("", "other")};
  // Case-insensitive matching makes "Case Only" also select "case only", so one alone is refused;
  // both together give one comma-joined filter.
  const auto filter = harness::foreign::catch2::filter_for({&listing[0], 1}, listing);
  ASSERT_FALSE(filter.has_value());
  EXPECT_NE(filter.error().find("case only"), std::string::npos) << filter.error();
  const auto both = harness::foreign::catch2::filter_for({&listing[0], 2}, listing);
  ASSERT_TRUE(both.has_value()) << both.error();
  EXPECT_EQ(*both, "Case Only,case only");
}

TEST(DoctestSelection, FilterValuesSplitBackIntoTheNames) {
  const std::vector<std::string> names{"a, b", "back\\slash", "trailing\\", "plain"};
  std::vector<std::string> patterns;
  for (const std::string& n : names) patterns.push_back(harness::foreign::doctest::pattern_for(n));
  const std::vector<ForeignTest> listing{named("", "a, b"), named("", "back\\slash"), named("", "trailing\\"),
                                         named("", "plain")};
  const auto args = harness::foreign::doctest::run_args(listing, listing, "r.xml");
  ASSERT_TRUE(args.has_value()) << args.error();
  const std::string& first = args->front();
  ASSERT_TRUE(first.starts_with("--dt-test-case="));
  // Each name's pattern must come back intact when split_filter splits the run_args value, even a
  // comma or a trailing backslash; substr(15) skips the 15-character "--dt-test-case=" prefix.
  EXPECT_EQ(harness::foreign::doctest::split_filter(first.substr(15)), patterns);
  EXPECT_EQ(harness::foreign::doctest::pattern_for("a*b?"), "a?b?");
}

TEST(DoctestSelection, DistinguishesTestsBySuiteThenFile) {
  // Four tests named "same" are told apart by suite, then by file when the suite is empty; each
  // set of filters must select its own test and no other.
  const std::vector<ForeignTest> listing{named("one", "same"), named("two", "same"), named("", "same", "b.cpp"),
                                         named("", "same", "c.cpp")};
  for (std::size_t i = 0; i < listing.size(); ++i) {
    SCOPED_TRACE(listing[i].name + " " + listing[i].file);
    const auto filters = harness::foreign::doctest::filters_for({&listing[i], 1}, listing);
    ASSERT_TRUE(filters.has_value()) << filters.error();
    for (std::size_t j = 0; j < listing.size(); ++j)
      EXPECT_EQ(harness::foreign::doctest::filters_select(*filters, listing[j]), i == j) << j;
  }
}

TEST(DoctestSelection, RefusesTestsThatDifferOnlyByLine) {
  // Same name and file, different lines: the filters cannot tell these apart, so selection is
  // refused.
  const std::vector<ForeignTest> listing{named("", "twice", "a.cpp", 1), named("", "twice", "a.cpp", 2)};
  const auto filters = harness::foreign::doctest::filters_for({&listing[0], 1}, listing);
  ASSERT_FALSE(filters.has_value());
  EXPECT_NE(filters.error().find("not by line"), std::string::npos) << filters.error();
}

}  // namespace
