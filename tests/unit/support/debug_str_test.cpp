// The debug form of a text, and the generated tables it looks up.
#include "harness/support/debug_str.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "harness/support/unicode_tables.hpp"

namespace harness::support {
namespace {

using namespace std::string_view_literals;

struct DebugCase {
  std::string_view input;
  std::string_view expected;
};

void expect_renderings(std::initializer_list<DebugCase> cases) {
  for (const DebugCase& c : cases)
    EXPECT_EQ(debug_str(c.input), c.expected) << "input: " << testing::PrintToString(c.input);
}

TEST(DebugStr, QuotesAndEscapes) {
  expect_renderings({
      DebugCase{""sv, R"("")"sv}, DebugCase{"boom"sv, R"("boom")"sv},
      DebugCase{"it's a \"quote\" and a \\"sv, R"("it's a \"quote\" and a \\")"sv},
      DebugCase{"\t\r\n\0|"sv, R"("\t\r\n\0|")"sv},
      // Other control characters: code point in hex, lowercase, no zeros.
      DebugCase{"\x01\x1b\x7f"sv, R"("\u{1}\u{1b}\u{7f}")"sv},
      // The ASCII space stays, every other space separator is escaped.
      DebugCase{"a b\u00a0c\u3000"sv, R"("a b\u{a0}c\u{3000}")"sv},
      // Format characters (soft hyphen, zero-width space and joiner),
      // line and paragraph separators.
      DebugCase{"\u00ad\u200b\u200d\u2028\u2029"sv, R"("\u{ad}\u{200b}\u{200d}\u{2028}\u{2029}")"sv},
      // Private use, unassigned (U+0378, U+10FFFF).
      DebugCase{"\ue000\xcd\xb8\U0010ffff"sv, R"("\u{e000}\u{378}\u{10ffff}")"sv},
      // Printable text outside ASCII is kept as it is.
      DebugCase{"h\u00e9 \u65e5\u672c \U0001f600"sv, "\"h\u00e9 \u65e5\u672c \U0001f600\""sv}});
}

TEST(DebugStr, EscapesAGraphemeExtenderOnlyAtTheStart) {
  expect_renderings({
      // A combining mark at the start would merge with the opening quote.
      DebugCase{"\u0301e"sv, R"("\u{301}e")"sv},
      DebugCase{"e\u0301"sv, "\"e\u0301\""sv},
      DebugCase{"\u0301\u0301"sv, "\"\\u{301}\u0301\""sv},
      // Other_Grapheme_Extend members count too (a spacing mark, U+09BE).
      DebugCase{"\u09be"sv, R"("\u{9be}")"sv},
      DebugCase{"\u0995\u09be"sv, "\"\u0995\u09be\""sv},
      // An enclosing mark (Me).
      DebugCase{"\u20dd"sv, R"("\u{20dd}")"sv}});
}

TEST(DebugStr, WritesInvalidUtf8ByteByByte) {
  expect_renderings({
      DebugCase{"\xff"sv, R"("\x{ff}")"sv},
      // Each byte of an invalid sequence on its own; valid text resumes.
      DebugCase{"a\xc0\x80z"sv, R"("a\x{c0}\x{80}z")"sv},
      DebugCase{"\xed\xa0\x80"sv, R"("\x{ed}\x{a0}\x{80}")"sv},
      DebugCase{"\xe2\x82"sv, R"("\x{e2}\x{82}")"sv},
      DebugCase{"\xf0\x9f\x98!"sv, R"("\x{f0}\x{9f}\x{98}!")"sv},
      // The mark after an invalid byte is not the first character.
      DebugCase{"\x80\u0301"sv, "\"\\x{80}\u0301\""sv}});
}

TEST(IsPrintable, BoundariesOfTheTables) {
  EXPECT_FALSE(is_printable(0x1F));
  EXPECT_TRUE(is_printable(0x20));
  EXPECT_TRUE(is_printable(0x7E));
  EXPECT_FALSE(is_printable(0x7F));
  EXPECT_FALSE(is_printable(0xA0));
  EXPECT_TRUE(is_printable(0xA1));
  EXPECT_FALSE(is_printable(0xD800));   // surrogate
  EXPECT_TRUE(is_printable(0x1F600));
  EXPECT_FALSE(is_printable(0xE01F0));  // unassigned, after the variation selectors
  EXPECT_FALSE(is_printable(0x110000));
  EXPECT_FALSE(is_printable(0xFFFFFFFF));
}

TEST(IsGraphemeExtend, MarksAndOtherGraphemeExtend) {
  EXPECT_FALSE(is_grapheme_extend(U'e'));
  EXPECT_TRUE(is_grapheme_extend(0x300));
  EXPECT_TRUE(is_grapheme_extend(0x36F));
  EXPECT_FALSE(is_grapheme_extend(0x370));
  EXPECT_TRUE(is_grapheme_extend(0x200C));   // Other_Grapheme_Extend, a format character
  EXPECT_FALSE(is_grapheme_extend(0x0903));  // a spacing mark outside the list
  EXPECT_TRUE(is_grapheme_extend(0xE0100));
  EXPECT_FALSE(is_grapheme_extend(0x110000));
}

// Binary search is only correct on sorted, disjoint, non-empty ranges.
TEST(UnicodeTables, AreSortedDisjointRanges) {
  for (auto table : {non_printable_ranges(), grapheme_extend_ranges()}) {
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
      EXPECT_LE(table[i].first, table[i].last) << i;
      EXPECT_LE(table[i].last, 0x10FFFFu) << i;
      if (i > 0) {
      EXPECT_LT(table[i - 1].last + 1, table[i].first) << "ranges " << i - 1 << ", " << i;
      }
    }
  }
  EXPECT_FALSE(unicode_version().empty());
}

}  // namespace
}  // namespace harness::support
