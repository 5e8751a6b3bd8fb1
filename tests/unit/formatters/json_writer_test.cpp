// JSON string escaping and number forms.
#include "harness/formatters/json_writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace harness::formatters {
namespace {

TEST(JsonEscaping, EscapesExactlyThe35BytesAndNothingElse) {
  std::size_t changed = 0;
  // Walks every ASCII byte: the 32 control characters, '"', '\\' and DEL make 35 escaped values.
  for (int value = 0; value < 0x80; ++value) {
    const std::string byte(1, static_cast<char>(value));
    const std::string escaped = json_escaped(byte);
    if (escaped == byte) continue;
    ++changed;
    SCOPED_TRACE(value);
    EXPECT_TRUE(value < 0x20 || value == '"' || value == '\\' || value == 0x7F);
  }
  EXPECT_EQ(changed, 35u);
}

TEST(JsonEscaping, WritesShortAndUnicodeEscapes) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\\b", "a\\\\b"},
      {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {"\x1b[31m", "\\u001b[31m"},
      {"\x7f", "\\u007f"},
      {std::string("nul\0end", 7), "nul\\u0000end"},
      {"\x01\x0b\x1f", "\\u0001\\u000b\\u001f"},
      {"src/lib/a.rs", "src/lib/a.rs"},
      {"caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},
      // Not UTF-8: each invalid sequence becomes U+FFFD, valid ones stay.
      {"\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"name \xc3(\"x\")", "name \xef\xbf\xbd(\\\"x\\\")"},
      {"\xf0\x9f\x98 \xe2\x9c\x93", "\xef\xbf\xbd \xe2\x9c\x93"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(json_escaped(c.input), c.expected);
  }
}

TEST(JsonEscaping, AppendsToWhatIsAlreadyThere) {
  std::string out = "\"name\": \"";
  append_json_escaped(out, "x\"y");
  EXPECT_EQ(out, "\"name\": \"x\\\"y");
}

// members appear in call order, and member() inserts already-formatted text as is.
TEST(JsonLine, WritesMembersInCallOrderOnOneLine) {
  JsonLine line;
  // The largest 64-bit unsigned value is printed in full digits.
  line.string("name", "a\"b").integer("count", 18446744073709551615u).decimal("time", 0.5).boolean("ignore", false);
  line.member("\"reason\": \"late\"");
  EXPECT_EQ(line.finish(),
            "{ \"name\": \"a\\\"b\", \"count\": 18446744073709551615, \"time\": 0.5, \"ignore\": false, "
            "\"reason\": \"late\" }\n");
}

TEST(JsonNumbers, DoublesAreShortestAndWithoutExponent) {
  EXPECT_EQ(json_double(2.0), "2");
  EXPECT_EQ(json_double(0.0015), "0.0015");
  EXPECT_EQ(json_double(0.0), "0");
  EXPECT_EQ(json_double(2500.25), "2500.25");
  // 1e-7 is spelled out in positional digits rather than with an exponent.
  EXPECT_EQ(json_double(1e-7), "0.0000001");
}

}  // namespace
}  // namespace harness::formatters
