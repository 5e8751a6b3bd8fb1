// Statistics over samples: the worked examples, the exact sum, the total
// order of the sort, and the precondition stops.
#include "harness/bench/stats.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "harness/platform/panic.hpp"

namespace harness::bench {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(Sum, IsExactWherePlainAdditionLosesDigits) {
  EXPECT_EQ(sum(std::vector{1e100, 1.0, -1e100}), 1.0);
  EXPECT_EQ(sum(std::vector<double>(10, 0.1)), 1.0);  // a plain loop gives 0.9999999999999999
  EXPECT_EQ(sum(std::vector<double>{}), 0.0);
  EXPECT_TRUE(std::isnan(sum(std::vector{1.0, nan, 2.0})));
}

TEST(PercentileOfSorted, InterpolatesBetweenNeighbours) {
  const std::vector<double> s{1, 2, 3, 4};
  EXPECT_EQ(percentile_of_sorted(s, 50), 2.5);
  EXPECT_EQ(percentile_of_sorted(s, 25), 1.75);
  EXPECT_EQ(percentile_of_sorted(s, 100), 4);
  EXPECT_EQ(percentile_of_sorted(s, 0), 1);
  // Just below 100 the rank stays below the last index.
  const double almost = percentile_of_sorted(s, std::nextafter(100.0, 0.0));
  EXPECT_GT(almost, 3.999);
  EXPECT_LT(almost, 4.0);
  // One sample is returned before pct is looked at.
  EXPECT_EQ(percentile_of_sorted(std::vector{7.0}, 250), 7.0);
}

TEST(Summary, FiveSamplesWithAnOutlier) {
  const std::vector<double> samples{4, 100, 1, 3, 2};
  const Summary s = make_summary(samples);
  EXPECT_EQ(s.sum, 110);
  EXPECT_EQ(s.min, 1);
  EXPECT_EQ(s.max, 100);
  EXPECT_EQ(s.mean, 22);
  EXPECT_EQ(s.median, 3);
  EXPECT_EQ(s.var, 1902.5);  // (21² + 20² + 19² + 18² + 78²) / 4
  EXPECT_EQ(s.std_dev, std::sqrt(1902.5));
  EXPECT_EQ(s.std_dev_pct, std::sqrt(1902.5) / 22 * 100);
  EXPECT_EQ(s.median_abs_dev, 1.4826);
  EXPECT_EQ(s.median_abs_dev_pct, 1.4826 / 3 * 100);
  EXPECT_EQ(s.quartiles, (std::array<double, 3>{2, 3, 4}));
  EXPECT_EQ(s.iqr, 2);
  EXPECT_EQ(samples, (std::vector<double>{4, 100, 1, 3, 2})) << "the input must stay as it was";
}

TEST(Summary, OneSample) {
  const Summary s = make_summary(std::vector{5.0});
  EXPECT_EQ(s.median, 5);
  EXPECT_EQ(s.quartiles, (std::array<double, 3>{5, 5, 5}));
  EXPECT_EQ(s.var, 0);
  EXPECT_EQ(s.std_dev, 0);
  EXPECT_EQ(s.std_dev_pct, 0);
  EXPECT_EQ(s.median_abs_dev, 0);
  EXPECT_EQ(s.iqr, 0);

  const Summary zero = make_summary(std::vector{0.0});
  EXPECT_TRUE(std::isnan(zero.std_dev_pct));
  EXPECT_TRUE(std::isnan(zero.median_abs_dev_pct));
  EXPECT_EQ(zero.sum, 0);
}

TEST(MinMax, IgnoreNotANumber) {
  const std::vector<double> s{nan, 1, 2};
  EXPECT_EQ(min(s), 1);
  EXPECT_EQ(max(s), 2);
  EXPECT_EQ(min(std::vector{2.0, nan}), 2);
  EXPECT_TRUE(std::isnan(max(std::vector{nan})));
}

TEST(LocalSort, FollowsTheTotalOrderOfDoubles) {
  const double neg_nan = std::copysign(nan, -1.0);
  std::vector<double> s{nan, 1, -0.0, -inf, 0.0, neg_nan, inf, -1, 0.0, -0.0};
  local_sort(s);
  // Compare bit patterns: -0.0 == 0.0 and NaN != NaN would hide mistakes.
  const std::vector<double> expected{neg_nan, -inf, -1, -0.0, -0.0, 0.0, 0.0, 1, inf, nan};
  ASSERT_EQ(s.size(), expected.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(s[i]), std::bit_cast<std::uint64_t>(expected[i])) << i;
}

TEST(Stats, SortingOperationsWorkOnACopy) {
  // Longer than a small-sort cut-off and with ties, to exercise a real sort.
  std::vector<double> samples;
  for (int i = 0; i < 41; ++i) samples.push_back((i * 17) % 23);
  const std::vector<double> before = samples;
  EXPECT_EQ(median(samples), 11);
  EXPECT_EQ(percentile(samples, 100), 22);
  EXPECT_EQ(percentile(samples, 0), 0);
  (void)quartiles(samples);
  (void)median_abs_dev(samples);
  EXPECT_EQ(samples, before);
}

// Runs fn and expects the panic report with the text on standard error and
// status 101. The panic hook writes the report; what the entry does with a
// panic that reaches the top of the main thread (status 101) is done here.
void expect_assertion(const std::function<void()>& fn, const std::string& text) {
  std::string pattern;
  for (char c : text) {
    if (std::string_view("()[]{}.*+?|^$\\").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  EXPECT_EXIT(
      {
        try {
          fn();
        } catch (const platform::Panic&) {
          std::exit(101);
        }
      },
      testing::ExitedWithCode(101), pattern);
}

TEST(Winsorize, ClampsOutliersToThePercentilesAndKeepsOrder) {
  // Twenty samples: one preempted outlier at the end, one too fast at the start.
  std::vector<double> s{0.0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 500};
  winsorize(s, 5.0);
  EXPECT_NEAR(s.front(), 9.5, 1e-9);   // the 5th percentile, between 0 and 10
  EXPECT_NEAR(s.back(), 35.45, 1e-9);  // the 95th percentile, between 11 and 500
  EXPECT_EQ(s[1], 10);
  EXPECT_EQ(s[18], 11);

  std::vector<double> none;
  winsorize(none, 5.0);
  EXPECT_TRUE(none.empty());
  std::vector<double> same{3, 3, 3};
  winsorize(same, 5.0);
  EXPECT_EQ(same, (std::vector<double>{3, 3, 3}));
}

TEST(StatsDeathTest, PreconditionsStopWithTheirAssertionText) {
  const std::vector<double> none;
  const std::vector<double> two{1, 2};
  expect_assertion([&] { make_summary(none); }, "assertion failed: !self.is_empty()");
  expect_assertion([&] { min(none); }, "assertion failed: !self.is_empty()");
  expect_assertion([&] { max(none); }, "assertion failed: !self.is_empty()");
  expect_assertion([&] { percentile_of_sorted(none, 50); },
                   "assertion failed: !sorted_samples.is_empty()");
  expect_assertion([&] { quartiles(none); }, "assertion failed: !sorted_samples.is_empty()");
  expect_assertion([&] { percentile_of_sorted(two, -0.5); }, "assertion failed: zero <= pct");
  expect_assertion([&] { percentile_of_sorted(two, nan); }, "assertion failed: zero <= pct");
  expect_assertion([&] { percentile_of_sorted(two, 100.5); }, "assertion failed: pct <= hundred");
}

}  // namespace
}  // namespace harness::bench
