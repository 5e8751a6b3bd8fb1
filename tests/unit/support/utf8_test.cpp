// UTF-8 validation and lossy decoding by maximal subparts.
#include "harness/support/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace harness::support {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view fffd = "\xEF\xBF\xBD";

std::string replacements(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += fffd;
  return out;
}

TEST(Utf8, WellFormedTextIsKept) {
  for (std::string_view text : {""sv, "plain"sv, "nul\0inside"sv, "\u00e9"sv, "\u20ac"sv,
                                "\U0001f600"sv, "\U0010ffff"sv, "\ud7ff\ue000"sv}) {
    EXPECT_TRUE(is_valid_utf8(text)) << text;
    EXPECT_EQ(from_utf8_lossy(text), text);
  }
}

// Each maximal subpart (the longest prefix of a valid sequence, or else one
// byte) becomes exactly one U+FFFD.
TEST(Utf8, ReplacesEachMaximalSubpart) {
  const std::string r1 = replacements(1), r2 = replacements(2), r3 = replacements(3),
                    r4 = replacements(4);
  const struct {
    std::string_view input;
    std::string expected;
  } cases[] = {
      {"\xF0\x9F\x98"sv, r1},               // truncated 4-byte sequence
      {"a\xF0\x9F\x98"sv, "a" + r1},
      {"\xE2\x82"sv, r1},                   // truncated 3-byte sequence
      {"\xE2\x82z"sv, r1 + "z"},            // cut short by an ASCII byte
      {"\xC0\x80"sv, r2},                   // overlong: C0 never starts a sequence
      {"\xE0\x80\x80"sv, r3},               // overlong 3-byte form
      {"\xF0\x80\x80\x80"sv, r4},           // overlong 4-byte form
      {"\xED\xA0\x80"sv, r3},               // a surrogate
      {"\xF4\x90\x80\x80"sv, r4},           // above U+10FFFF
      {"\xF5\x80"sv, r2},                   // a lead byte that is never valid
      {"\x80"sv, r1},                       // lone continuation
      {"\xBF\x80"sv, r2},
      {"\xFF\xFE"sv, r2},
      {"\xE2\x82\xE2\x82\xAC"sv, r1 + "\u20ac"},  // broken, then a whole sequence
      {"\xF0\x9F\x98\x80\x80"sv, "\U0001f600" + r1},  // whole, then a stray byte
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(is_valid_utf8(c.input)) << testing::PrintToString(c.input);
    EXPECT_EQ(from_utf8_lossy(c.input), c.expected) << testing::PrintToString(c.input);
  }
}

TEST(Utf8SequenceLength, ReportsTheValidLengthOrTheInvalidPrefix) {
  std::size_t bad = 99;
  EXPECT_EQ(utf8_sequence_length("\U0001f600 tail", &bad), 4u);
  EXPECT_EQ(utf8_sequence_length("\xF0\x9F\x98!", &bad), 0u);
  EXPECT_EQ(bad, 3u);
  EXPECT_EQ(utf8_sequence_length("\xED\xA0\x80", &bad), 0u);
  EXPECT_EQ(bad, 1u);
}

}  // namespace
}  // namespace harness::support
