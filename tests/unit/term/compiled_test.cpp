// Tests of the compiled terminfo parser: header checks and their messages,
// value encodings, the string table, and hostile or truncated input.
#include "harness/term/terminfo/parser/compiled.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "compiled_writer.hpp"
#include "harness/term/terminfo/cap_names.hpp"

namespace harness::term::terminfo::parser::compiled {
namespace {

using testing::CompiledEntry;
using testing::le16;

// Wraps the bytes in a MemoryReader and parses them, so each test can build its input as a string
// and check the returned TermInfo or error text.
std::expected<TermInfo, std::string> parse_bytes(const std::string& bytes) {
  MemoryReader reader(bytes);
  return parse(reader);
}

// Hands out one byte per call and reports an interruption before each.
class TrickleReader final : public Reader {
 public:
  explicit TrickleReader(std::string_view bytes) : inner_(bytes) {}
  support::IoResult<std::size_t> read(char* buffer, std::size_t size) override {
    // The flag flips on every call, so odd-numbered calls fail with EINTR and even-numbered ones
    // deliver at most one byte; a parser that does not retry after EINTR and loop over short reads
    // cannot finish.
    interrupt_ = !interrupt_;
    if (interrupt_) return support::io_fail_errno(EINTR);
    // A zero-size request stays zero instead of becoming a one-byte read.
    return inner_.read(buffer, size == 0 ? 0 : 1);
  }

 private:
  MemoryReader inner_;
  bool interrupt_ = false;
};

// Serves `good` bytes, then fails with EIO.
class FailingReader final : public Reader {
 public:
  FailingReader(std::string_view bytes, std::size_t good) : inner_(bytes.substr(0, good)) {}
  support::IoResult<std::size_t> read(char* buffer, std::size_t size) override {
    auto got = inner_.read(buffer, size);
    // Where the truncated inner reader would report end of file, EIO is returned instead, so the
    // parser sees a read error rather than a clean end and must pass on that error's own text.
    if (got && *got == 0) return support::io_fail_errno(EIO);
    return got;
  }

 private:
  MemoryReader inner_;
};

// Sets am and xenl, cols and colors, and sgr0, setaf and bell; their highest indices fix the array
// lengths used in the stage arithmetic of the truncation test.
CompiledEntry colour_entry() {
  CompiledEntry entry;
  entry.set_boolean("am").set_boolean("xenl");
  entry.set_number("cols", 80).set_number("colors", 8);
  entry.set_string("sgr0", "\x1b[m").set_string("setaf", "\x1b[3%p1%dm").set_string("bell", "\x07");
  return entry;
}

TEST(CompiledParse, ReadsAWellFormedEntry) {
  auto info = parse_bytes(colour_entry().bytes());
  ASSERT_TRUE(info.has_value()) << info.error();
  // The names field "test|a test terminal" comes back split at the '|'.
  EXPECT_EQ(info->names, (std::vector<std::string>{"test", "a test terminal"}));
  // Only set booleans appear; the zero-filled gaps below xenl's index are not in the map.
  EXPECT_EQ(info->booleans, (std::map<std::string, bool>{{"am", true}, {"xenl", true}}));
  EXPECT_EQ(info->numbers, (std::map<std::string, std::uint32_t>{{"cols", 80}, {"colors", 8}}));
  // "bel" has no short name in the table, so it is stored as "bell".
  EXPECT_EQ(info->strings,
            (std::map<std::string, std::string>{{"sgr0", "\x1b[m"}, {"setaf", "\x1b[3%p1%dm"}, {"bell", "\x07"}}));
}

TEST(CompiledParse, RejectsBadHeadersWithTheirMessages) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  // Builds colour_entry with one header field or the magic overridden and the rest of the file
  // intact, so only that field's check can fail.
  const auto with = [](auto change) {
    CompiledEntry entry = colour_entry();
    change(entry);
    return entry.bytes();
  };
  // Header only, nothing after it: checks must come before any further read.
  const auto header = [](std::uint16_t magic, std::int16_t names, std::int16_t bools, std::int16_t nums,
                         std::int16_t strs) {
    // Negative counts are passed through as their 16-bit two's-complement pattern, e.g. -2 becomes
    // 0xFFFE.
    return le16(magic) + le16(static_cast<std::uint16_t>(names)) + le16(static_cast<std::uint16_t>(bools)) +
           le16(static_cast<std::uint16_t>(nums)) + le16(static_cast<std::uint16_t>(strs)) + le16(0);
  };
  // The bytes "AB" read little-endian as 0x4241, and 0x1A01 is 0432 with its bytes swapped; the
  // messages show each found value in octal, 41101 and 15001. The limits 44, 39 and 414 match the
  // sizes of the name tables, so one more fails.
  const std::vector<Case> cases = {
      {"bad magic", "AB" + colour_entry().bytes().substr(2), "invalid magic number, found 41101"},
      {"swapped magic", with([](CompiledEntry& e) { e.magic = 0x1A01; }), "invalid magic number, found 15001"},
      {"negative names size", with([](CompiledEntry& e) { e.names_size = -2; }),
       "incompatible file: length fields must be  >= -1"},
      // The second field is bad and the header ends right after it.
      {"negative length, truncated", le16(0432) + le16(10) + le16(0x8000),
       "incompatible file: length fields must be  >= -1"},
      {"names size 0", with([](CompiledEntry& e) { e.names_size = 0; }),
       "incompatible file: names field must be at least 1 byte wide"},
      {"names size -1", with([](CompiledEntry& e) { e.names_size = -1; }),
       "incompatible file: names field must be at least 1 byte wide"},
      {"45 booleans", header(0432, 10, 45, 0, 0), "incompatible file: more booleans than expected"},
      {"40 numbers", header(0432, 10, 44, 40, 0), "incompatible file: more numbers than expected"},
      {"415 strings", header(0432, 10, 44, 39, 415), "incompatible file: more string offsets than expected"},
      {"names not UTF-8", with([](CompiledEntry& e) { e.names = "bad\xff|name"; }), "input not utf-8"},
      {"names without NUL", with([](CompiledEntry& e) { e.names_size = 3; }),
       "incompatible file: missing null terminator for names section"},
  };
  for (const Case& c : cases) {
    auto info = parse_bytes(c.bytes);
    // ASSERT stops at the first case that parses, since info.error() is not valid on a value.
    ASSERT_FALSE(info.has_value()) << c.what;
    EXPECT_EQ(info.error(), c.message) << c.what;
  }
}

TEST(CompiledParse, ReportsTruncationAtEveryStage) {
  const std::string whole = colour_entry().bytes();
  // Stage boundaries of colour_entry: header 12, names 21 (+NUL), booleans
  // 5, padding 0, numbers 14 x 2, offsets 360 x 2.
  const std::size_t names_end = 12 + 21;
  const std::size_t bools_end = names_end + 5;
  struct Case {
    std::size_t length;
    std::string message;
  };
  // Each length cuts the file at a different stage; bools_end + 28 + 9 lies past the 14 two-byte
  // numbers and one byte into the fifth string offset.
  const std::vector<Case> cases = {
      {0, "unexpected end of file"},            // magic
      {7, "unexpected end of file"},            // inside the header
      {12 + 5, "end of file"},                  // names end early, NUL missing
      {names_end + 2, "end of file"},           // inside the booleans
      {bools_end + 3, "unexpected end of file"},  // inside a number
      {bools_end + 28 + 9, "unexpected end of file"},  // inside the offsets
  };
  for (const Case& c : cases) {
    auto info = parse_bytes(whole.substr(0, c.length));
    ASSERT_FALSE(info.has_value()) << c.length;
    EXPECT_EQ(info.error(), c.message) << c.length;
  }
  // A string whose NUL was cut off fails the whole parse.
  auto cut_table = parse_bytes(whole.substr(0, whole.size() - 3));
  ASSERT_FALSE(cut_table.has_value());
  EXPECT_EQ(cut_table.error(), "invalid file: missing NUL in string_table");
}

TEST(CompiledParse, ReportsOtherReadErrorsWithTheirText) {
  const std::string whole = colour_entry().bytes();
  // The failure comes at the very start, inside the names (the header is 12 bytes) and inside the
  // string table; each time the EIO text must win over any end-of-file message.
  for (std::size_t good : {std::size_t{0}, std::size_t{20}, whole.size() - 5}) {
    FailingReader reader(whole, good);
    auto info = parse(reader);
    ASSERT_FALSE(info.has_value());
    EXPECT_EQ(info.error(), support::IoError::from_errno(EIO).display()) << good;
  }
}

TEST(CompiledParse, SurvivesOneByteReadsAndInterruptions) {
  const std::string whole = colour_entry().bytes();
  TrickleReader reader(whole);
  // Comparing the two expected values checks that the parsed entry, or the error text, matches a
  // single read of the whole buffer.
  EXPECT_EQ(parse(reader), parse_bytes(whole));
}

TEST(CompiledParse, PaddingFollowsTheParityOfNamesPlusBooleans) {
  // Names "ab" (size 3) and two booleans: 5 is odd, one padding byte.
  const std::string padded = le16(0432) + le16(3) + le16(2) + le16(1) + le16(0) + le16(0) + "ab" +
                             std::string("\0\1\0", 3) + "\x7f" + le16(0x1234);
  auto info = parse_bytes(padded);
  ASSERT_TRUE(info.has_value()) << info.error();
  // Had the padding not been skipped, cols would read the bytes 0x7f, 0x34 as 0x347f instead of
  // 0x1234.
  EXPECT_EQ(info->numbers.at("cols"), 0x1234u);
  EXPECT_EQ(info->booleans, (std::map<std::string, bool>{{"bw", true}}));
  // One boolean: 4 is even, the number follows at once.
  const std::string unpadded =
      le16(0432) + le16(3) + le16(1) + le16(1) + le16(0) + le16(0) + "ab" + std::string("\0\1", 2) + le16(0x1234);
  info = parse_bytes(unpadded);
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_EQ(info->numbers.at("cols"), 0x1234u);
}

TEST(CompiledParse, DecodesAbsentCancelledAndOddValues) {
  CompiledEntry narrow;
  narrow.booleans = {1, 2, 0, 1};  // 2 is not "present"
  // Narrow numbers are cols, it and lines: 0xFFFF marks cols absent, while 0xFFFE stays an
  // ordinary value, 65534.
  narrow.numbers = {0xFFFF, 0xFFFE, 0};
  // Offsets for cbt, bel and cr: 0xFFFF drops cbt, and 0 points cr at the "x" in the table.
  narrow.offsets = {0xFFFF, 0xFFFE, 0};
  narrow.table = std::string("x\0", 2);
  auto info = parse_bytes(narrow.bytes());
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_EQ(info->booleans, (std::map<std::string, bool>{{"bw", true}, {"xhp", true}}));
  EXPECT_EQ(info->numbers, (std::map<std::string, std::uint32_t>{{"it", 65534}, {"lines", 0}}));
  // Offset 0xFFFE ("bel" at index 1, stored as "bell") is present and empty.
  EXPECT_EQ(info->strings, (std::map<std::string, std::string>{{"bell", ""}, {"cr", "x"}}));

  CompiledEntry wide;
  wide.wide_numbers = true;
  // In the 32-bit format only 0xFFFFFFFF is absent: 0xFFFF is kept as 65535, the second slot (it)
  // is dropped, and values above 16 bits survive.
  wide.numbers = {0xFFFF, 0xFFFFFFFF, 0x01000000};
  info = parse_bytes(wide.bytes());
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_EQ(info->numbers, (std::map<std::string, std::uint32_t>{{"cols", 65535}, {"lines", 0x01000000}}));
}

TEST(CompiledParse, StringTableEdges) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> offsets;
    std::string table;
    std::optional<std::int16_t> table_size;
    std::optional<std::string> cbt;  // nothing: the parse must fail
  };
  // cbt is string index 0, so each case's first offset picks its value; offsets may share table
  // bytes, an offset at the NUL gives an empty string, and an offset at or past the table's end
  // fails.
  const std::vector<Case> cases = {
      {"shared tail", {2, 0}, std::string("abc\0", 4), {}, "c"},
      {"offset at the NUL", {3}, std::string("abc\0", 4), {}, ""},
      {"offset at the end", {4}, std::string("abc\0", 4), {}, std::nullopt},
      {"offset far past the end", {0x7FFF}, std::string("abc\0", 4), {}, std::nullopt},
      {"last string without NUL", {0}, "abc", {}, std::nullopt},
      {"NUL beyond the declared size", {0}, std::string("abc\0", 4), 3, std::nullopt},
      {"declared size larger than the file", {0}, std::string("abc\0", 4), 30000, "abc"},
  };
  for (const Case& c : cases) {
    CompiledEntry entry;
    entry.offsets = c.offsets;
    entry.table = c.table;
    // Unset, table_size is derived from the table length; set, it changes only the header, never
    // the bytes written.
    entry.table_size = c.table_size;
    auto info = parse_bytes(entry.bytes());
    // The declared-size cases show the header's size bounds the search for a NUL (3 hides the NUL
    // at index 3), while a size past the end of the file is limited to the bytes present.
    if (!c.cbt) {
      ASSERT_FALSE(info.has_value()) << c.what;
      EXPECT_EQ(info.error(), "invalid file: missing NUL in string_table") << c.what;
      continue;
    }
    ASSERT_TRUE(info.has_value()) << c.what << ": " << info.error();
    EXPECT_EQ(info->strings.at("cbt"), *c.cbt) << c.what;
  }
}

TEST(CompiledParse, IgnoresWhatItNeedNotRead) {
  // No offsets: the table is not read, whatever size the header claims.
  CompiledEntry no_strings;
  no_strings.table_size = 5000;
  auto info = parse_bytes(no_strings.bytes());
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_TRUE(info->strings.empty());
  // An extended section after the table is never looked at.
  CompiledEntry extended = colour_entry();
  // Equality with the plain entry's result, value or error, shows the trailer has no effect.
  extended.trailer = le16(0xFFFF) + "\x01\x02garbage without structure";
  EXPECT_EQ(parse_bytes(extended.bytes()), parse_bytes(colour_entry().bytes()));
}

TEST(CompiledParse, FullSizeEntryUsesEveryNameTable) {
  CompiledEntry entry;
  // Every slot is filled, so the parser needs a name for each index of all three tables.
  entry.booleans.assign(44, 1);
  entry.numbers.assign(39, 7);
  // A map of 414 strings afterwards shows that string_key gives 414 distinct keys.
  for (std::size_t i = 0; i < 414; ++i) entry.set_string(string_key(i), "v");
  auto info = parse_bytes(entry.bytes());
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_EQ(info->booleans.size(), 44u);
  EXPECT_EQ(info->numbers.size(), 39u);
  EXPECT_EQ(info->strings.size(), 414u);
  EXPECT_TRUE(info->booleans.contains("OTxr"));
  EXPECT_TRUE(info->numbers.contains("OTkn"));
  EXPECT_TRUE(info->strings.contains("box1"));
  EXPECT_TRUE(info->strings.contains("user9"));
}

TEST(CapabilityNames, MatchTheCompiledFormatOrder) {
  ASSERT_EQ(boolean_names().size(), 44u);
  ASSERT_EQ(number_names().size(), 39u);
  ASSERT_EQ(string_names().size(), 414u);
  ASSERT_EQ(string_long_names().size(), 414u);
  EXPECT_EQ(number_names()[13], "colors");
  EXPECT_EQ(string_names()[359], "setaf");
  EXPECT_EQ(string_names()[360], "setab");
  EXPECT_EQ(string_names()[39], "sgr0");
  EXPECT_EQ(string_names()[131], "sgr");
  EXPECT_EQ(string_names()[297], "op");
  std::size_t placeholders = 0;
  // Counts the slots whose short name is "_", which string_key must replace with another key for
  // the map to hold all 414 strings.
  for (std::size_t i = 0; i < 414; ++i) placeholders += string_names()[i] == "_";
  EXPECT_EQ(placeholders, 124u);
  // Index 1 is keyed "bell" and index 0 "cbt", the keys used in the other tests' expectations.
  EXPECT_EQ(string_key(1), "bell");
  EXPECT_EQ(string_key(0), "cbt");
}

TEST(MsysTerminfo, IsTheFixedMinttyEntry) {
  const TermInfo info = msys_terminfo();
  // The fixed entry has one name, no booleans, and only the four strings for reset, bold and the
  // two colour settings.
  EXPECT_EQ(info.names, std::vector<std::string>{"cygwin"});
  EXPECT_TRUE(info.booleans.empty());
  EXPECT_EQ(info.number_cap("colors"), 8u);
  EXPECT_EQ(info.strings, (std::map<std::string, std::string>{{"sgr0", "\x1b[0m"},
                                                               {"bold", "\x1b[1m"},
                                                               {"setaf", "\x1b[3%p1%dm"},
                                                               {"setab", "\x1b[4%p1%dm"}}));
}

}  // namespace
}  // namespace harness::term::terminfo::parser::compiled
