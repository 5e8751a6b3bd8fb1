// The grouped number format and the benchmark result line.
#include "harness/bench/bench_format.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "harness/bench/stats.hpp"

namespace harness::bench {
namespace {

// Each value is rounded to two decimals before the integer part is grouped, so 999.999 becomes
// 1000.00 and prints as "1,000.00". A minus sign goes before the first group.
TEST(FmtThousandsSep, GroupsTheIntegerPartAndKeepsTwoDecimals) {
  const struct {
    double n;
    std::string_view expected;
  } cases[] = {
      {0, "0.00"},
      {5.25, "5.25"},
      {1000, "1,000.00"},
      {1005.25, "1,005.25"},
      {1234567.891, "1,234,567.89"},
      {1000000.5, "1,000,000.50"},
      {1000000000, "1,000,000,000.00"},
      {1002003004.5, "1,002,003,004.50"},
      // A group that rounds up carries into the groups above it.
      {999.999, "1,000.00"},
      {999999.999, "1,000,000.00"},
      {1000999.999, "1,001,000.00"},
      {999999999.999, "1,000,000,000.00"},
      // Values of 10^12 and more are grouped the same way.
      {1.5e12, "1,500,000,000,000.00"},
      {12345678901234.5, "12,345,678,901,234.50"},
      {1e20, "100,000,000,000,000,000,000.00"},
      {-5.25, "-5.25"},
      {-1234.5, "-1,234.50"},
  };
  // The << c.n shows which input failed.
  for (const auto& c : cases) EXPECT_EQ(fmt_thousands_sep(c.n, ','), c.expected) << c.n;
  // The separator is a parameter, so '_' groups the same digits as ','.
  EXPECT_EQ(fmt_thousands_sep(1234567.891, '_'), "1_234_567.89");
}

// NaN and the infinities come out as fixed words instead of digit groups.
TEST(FmtThousandsSep, NonFiniteValuesDoNotCrash) {
  EXPECT_EQ(fmt_thousands_sep(std::numeric_limits<double>::quiet_NaN(), ','), "NaN");
  EXPECT_EQ(fmt_thousands_sep(-std::numeric_limits<double>::infinity(), ','), "-inf");
  EXPECT_EQ(fmt_thousands_sep(std::numeric_limits<double>::infinity(), ','), "inf");
}

// Only median, min and max are set; every other Summary field keeps its default.
Summary with_spread(double median, double min, double max) {
  Summary s;
  s.median = median;
  s.min = min;
  s.max = max;
  return s;
}

TEST(FmtBenchSamples, RightAlignsTheMedianAndShowsTheSpread) {
  const Summary s = with_spread(1234.5, 1000, 1100);
  // The spread is max minus min, 1100 − 1000 = 100.00. The median is padded to 14 characters: 6
  // spaces plus "1,234.50". A second argument of 0 leaves out the MB/s part, while 512 appends it.
  EXPECT_EQ(fmt_bench_samples(s, 0), "      1,234.50 ns/iter (+/- 100.00)");
  EXPECT_EQ(fmt_bench_samples(s, 512), "      1,234.50 ns/iter (+/- 100.00) = 512 MB/s");
}

TEST(FmtBenchSamples, BodyThatNeverTimedAnything) {
  // A single zero sample gives median 0 and spread 0, padded to the same 14 characters.
  EXPECT_EQ(fmt_bench_samples(make_summary(std::vector{0.0}), 0), "          0.00 ns/iter (+/- 0.00)");
}

TEST(FmtBenchSamples, LongMedianIsNeverCut) {
  // The 24-character median is wider than the 14-character field and is printed whole. The MB/s
  // figure, here the largest 64-bit unsigned value, is printed without grouping.
  EXPECT_EQ(fmt_bench_samples(with_spread(1e15, 0, 2.5e6), 18446744073709551615ULL),
            "1,000,000,000,000,000.00 ns/iter (+/- 2,500,000.00) = 18446744073709551615 MB/s");
}

}  // namespace
}  // namespace harness::bench
