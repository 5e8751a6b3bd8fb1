// Integer parsing with its fixed error texts, and the two decimal forms of
// doubles.
#include "harness/support/numbers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace harness::support {
namespace {

// Only decimal digits with at most one leading plus are accepted. A minus sign, even in "-0",
// spaces at either end, a second plus and a hex prefix are all invalid digits.
// 18446744073709551616 is one more than the largest 64-bit unsigned value.
TEST(ParseU64, RejectsWithTheMatchingError) {
  const struct {
    std::string_view input;
    ParseIntError error;
  } cases[] = {
      {"", ParseIntError::Empty},
      {"+", ParseIntError::InvalidDigit},
      {"-", ParseIntError::InvalidDigit},
      {"-5", ParseIntError::InvalidDigit},
      {"-0", ParseIntError::InvalidDigit},
      {" 5", ParseIntError::InvalidDigit},
      {"5 ", ParseIntError::InvalidDigit},
      {"++5", ParseIntError::InvalidDigit},
      {"0x10", ParseIntError::InvalidDigit},
      {"18446744073709551616", ParseIntError::PosOverflow},
      {"99999999999999999999999", ParseIntError::PosOverflow},
      // Left to right: the overflow comes before the bad character...
      {"184467440737095516160x", ParseIntError::PosOverflow},
      // ...and here the bad character before the overflow.
      {"18446744073709551615x0", ParseIntError::InvalidDigit},
  };
  for (const auto& c : cases) {
    const auto result = parse_u64(c.input);
    // The streamed value is only printed when the parse wrongly succeeded, so it is never read
    // from an error result.
    ASSERT_FALSE(result.has_value()) << '"' << c.input << "\" gave " << *result;
    EXPECT_EQ(result.error(), c.error) << '"' << c.input << '"';
  }
}

TEST(ParseU64, AcceptsDigitsWithOptionalPlus) {
  EXPECT_EQ(parse_u64("0"), 0u);
  // One leading plus and leading zeros are allowed. The largest 64-bit unsigned value parses with
  // or without the plus.
  EXPECT_EQ(parse_u64("+5"), 5u);
  EXPECT_EQ(parse_u64("007"), 7u);
  EXPECT_EQ(parse_u64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse_u64("+18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
}

TEST(ParseNonzeroU64, ZeroIsItsOwnError) {
  EXPECT_EQ(parse_nonzero_u64("0").error(), ParseIntError::Zero);
  // Zero is found after parsing, so "+000" is Zero. The empty string still fails as Empty before
  // that check.
  EXPECT_EQ(parse_nonzero_u64("+000").error(), ParseIntError::Zero);
  EXPECT_EQ(parse_nonzero_u64("").error(), ParseIntError::Empty);
  EXPECT_EQ(parse_nonzero_u64("1"), 1u);
}

TEST(DescribeParseIntError, UsesThePlatformTexts) {
  // Each error has one fixed text, compared in full.
  EXPECT_EQ(describe(ParseIntError::Empty), "cannot parse integer from empty string");
  EXPECT_EQ(describe(ParseIntError::InvalidDigit), "invalid digit found in string");
  EXPECT_EQ(describe(ParseIntError::PosOverflow), "number too large to fit in target type");
  EXPECT_EQ(describe(ParseIntError::Zero), "number would be zero for non-zero type");
}

TEST(FormatFixed, RoundsTheExactBinaryValue) {
  const struct {
    double value;
    int decimals;
    std::string_view expected;
  } cases[] = {
      {1.5, 3, "1.500"},
      {0.0, 2, "0.00"},
      // 0.0005 is stored slightly above the tie, so it rounds up.
      {0.0005, 3, "0.001"},
      // 1.005 is stored slightly below the tie, so it rounds down.
      {1.005, 2, "1.00"},
      // Exact ties go to the even digit.
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {0.5, 0, "0"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-1.25, 1, "-1.2"},
      {999.999, 2, "1000.00"},
      {1e21, 2, "1000000000000000000000.00"},
      {123456789.123, 3, "123456789.123"},
  };
  // The value and decimal count are printed on failure to show which case broke.
  for (const auto& c : cases)
    EXPECT_EQ(format_fixed(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
}

TEST(FormatFixed, WritesTheLargestDoubleInFull) {
  const std::string text = format_fixed(std::numeric_limits<double>::max(), 3);
  // The largest double has 309 digits before the point; the point and three decimals add 4, so the
  // text is 313 characters.
  EXPECT_EQ(text.size(), 309u + 4u);
  EXPECT_EQ(text.substr(0, 6), "179769");
  EXPECT_EQ(text.substr(text.size() - 4), ".000");
}

// The fewest digits that read back as the same double, written without an exponent. Trailing zeros
// of the fraction are dropped, as in 12.0 giving "12".
TEST(FormatShortest, ShortestRoundTripInPlainNotation) {
  const struct {
    double value;
    std::string_view expected;
  } cases[] = {
      {0.5, "0.5"},
      {0.001234567, "0.001234567"},
      {12.0, "12"},
      {2500.25, "2500.25"},
      {2.0, "2"},
      {0.0015, "0.0015"},
      {0.0, "0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000"},
      // The fewest significant digits, then zeros (not the exact binary value).
      {123456789012345680000.0, "123456789012345680000"},
      {-2500.25, "-2500.25"},
      {-0.0, "-0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_shortest(c.value), c.expected);
}

TEST(FormatShortest, NeverUsesAnExponent) {
  // The smallest positive subnormal: written without an exponent it is "0.", then a run of zeros,
  // then a final 5.
  const std::string tiny = format_shortest(5e-324);
  EXPECT_EQ(tiny.substr(0, 2), "0.");
  EXPECT_EQ(tiny.back(), '5');
  EXPECT_EQ(tiny.find('e'), std::string::npos);
  // A 1 followed by 300 zeros is 301 characters.
  EXPECT_EQ(format_shortest(1e300).size(), 301u);
}

TEST(FormatShortest, ReadsBackAsTheSameDouble) {
  // A fixed pseudo-random walk over bit patterns: every magnitude and
  // digit count, without depending on a seed from outside.
  std::uint64_t bits = 0x9E3779B97F4A7C15ULL;
  for (int i = 0; i < 20000; ++i) {
    // A linear congruential step on the bit pattern; unsigned arithmetic wraps modulo 2^64, so the
    // walk is the same on every run.
    bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
    const double value = std::bit_cast<double>(bits);
    // Patterns with every exponent bit set are infinities or NaNs, which have no decimal round
    // trip, so they are skipped.
    if (!std::isfinite(value)) continue;
    const std::string text = format_shortest(value);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    // strtod must give back the very same double, so each digit string is both exponent-free and
    // exact enough.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

TEST(FormatNumbers, NotANumberAndInfinities) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(format_fixed(nan, 2), "NaN");
  // A NaN prints as "NaN" whatever its sign bit. Infinities keep their sign.
  EXPECT_EQ(format_fixed(-nan, 2), "NaN");
  EXPECT_EQ(format_fixed(inf, 2), "inf");
  EXPECT_EQ(format_fixed(-inf, 2), "-inf");
  // format_shortest treats the sign of a NaN and of an infinity in the same way as format_fixed.
  EXPECT_EQ(format_shortest(std::copysign(nan, -1.0)), "NaN");
  EXPECT_EQ(format_shortest(-inf), "-inf");
}

}  // namespace
}  // namespace harness::support
