// The pieces of a check: mixed-sign comparison, value printing, tolerance
// matching, and the order in which a body's sections are visited.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "harness/check/approx.hpp"
#include "harness/check/compare.hpp"
#include "harness/check/printer.hpp"
#include "harness/check/section_runs.hpp"

namespace harness::check {
namespace {

TEST(Compare, IntegersOfMixedSignednessCompareByValue) {
  EXPECT_TRUE(detail::less(-1, 1u));
  EXPECT_FALSE(detail::equal(-1, UINT_MAX));
  EXPECT_TRUE(detail::not_equal(-1, UINT_MAX));
  EXPECT_TRUE(detail::greater(3u, -2));
  EXPECT_TRUE(detail::less_equal(-5LL, 0ULL));
  EXPECT_FALSE(detail::greater_equal(-1, 0u));
  EXPECT_TRUE(detail::equal(std::uint8_t{200}, 200));
  EXPECT_TRUE(detail::equal(std::size_t{2}, 2));
  EXPECT_TRUE(detail::less(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max()));
}

TEST(Printer, BuiltInForms) {
  EXPECT_EQ(to_text(std::uint8_t{200}), "200");
  EXPECT_EQ(to_text('A'), "65 'A'");
  EXPECT_EQ(to_text(std::int8_t{-3}), "-3");
  EXPECT_EQ(to_text(true), "true");
  EXPECT_EQ(to_text(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(to_text(0.5f), "0.5");
  EXPECT_EQ(to_text(std::string("a\"b\n\x01")), "\"a\\\"b\\n\\x01\"");
  EXPECT_EQ(to_text("lit"), "\"lit\"");
  EXPECT_EQ(to_text(nullptr), "nullptr");
  EXPECT_EQ(to_text(static_cast<const char*>(nullptr)), "nullptr");
  EXPECT_EQ(to_text(std::optional<int>(4)), "optional(4)");
  EXPECT_EQ(to_text(std::optional<int>()), "nullopt");
  EXPECT_EQ(to_text(std::make_tuple(1, std::string("x"))), "(1, \"x\")");
  EXPECT_EQ(to_text(std::vector<int>{1, 2}), "{1, 2}");
  EXPECT_EQ(to_text(std::vector<std::vector<int>>{{1}, {}}), "{{1}, {}}");
  const int array[] = {3, 4};
  EXPECT_EQ(to_text(array), "{3, 4}");
}

TEST(Printer, LongRangesAreCutAfterTheLimit) {
  const std::string text = to_text(std::vector<int>(detail::kRangeLimit + 3, 0));
  EXPECT_TRUE(text.ends_with("0, 0, ... (3 more)}")) << text;
}

TEST(Approx, MatchesWithinAnyTolerance) {
  struct Case {
    double value;
    Approx approx;
    bool matches;
  };
  const Case cases[] = {
      {0.1 + 0.2, Approx(0.3), true},
      {1.0, Approx(1.1), false},
      {1.0, Approx(1.1).rel(0.1), true},
      {100.0, Approx(100.5).abs(0.25), false},
      {100.0, Approx(100.5).abs(0.5), true},
      {1.0, Approx(1.0000000000000004).rel(0).ulps(1), false},
      {1.0, Approx(1.0000000000000004).rel(0).ulps(2), true},
      {-0.0, Approx(0.0).rel(0), true},
      {std::numeric_limits<double>::quiet_NaN(), Approx(1.0), false},
      {std::numeric_limits<double>::infinity(), Approx(1e308), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.approx.matches(c.value), c.matches) << c.value << " vs " << to_text(c.approx);
}

// A body with sections a { x, y } and b, as its runs see it.
std::vector<std::string> visit_all() {
  detail::SectionRuns runs;
  std::vector<std::string> leaves;
  do {
    runs.begin_run();
    if (runs.enter("a", 1)) {
      if (runs.enter("x", 2)) {
        leaves.push_back(runs.path());
        runs.leave();
      }
      if (runs.enter("y", 3)) {
        leaves.push_back(runs.path());
        runs.leave();
      }
      runs.leave();
    }
    if (runs.enter("b", 4)) {
      leaves.push_back(runs.path());
      runs.leave();
    }
  } while (runs.end_run());
  return leaves;
}

TEST(Sections, EachLeafPathRunsOnceInOrder) {
  EXPECT_EQ(visit_all(), (std::vector<std::string>{"a / x", "a / y", "b"}));
}

TEST(Sections, ABodyWithoutSectionsRunsOnce) {
  detail::SectionRuns runs;
  runs.begin_run();
  EXPECT_FALSE(runs.end_run());
}

}  // namespace
}  // namespace harness::check
