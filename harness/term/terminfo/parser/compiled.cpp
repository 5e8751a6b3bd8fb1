// Parsing of compiled terminfo files: header checks, names, booleans,
// numbers, string offsets and the string table.
#include "harness/term/terminfo/parser/compiled.hpp"

#include <array>
#include <vector>

#include "harness/support/utf8.hpp"
#include "harness/term/terminfo/cap_names.hpp"

namespace harness::term::terminfo::parser::compiled {
namespace {

using support::IoError;
using support::IoErrorKind;
using support::IoResult;

constexpr std::uint16_t magic_16bit = 0432;
constexpr std::uint16_t magic_32bit = 01036;
constexpr std::uint16_t absent_offset = 0xFFFF;
constexpr std::uint16_t cancelled_offset = 0xFFFE;

std::unexpected<std::string> reject(std::string message) { return std::unexpected(std::move(message)); }
std::unexpected<std::string> reject(const IoError& error) { return std::unexpected(error.display()); }

template <std::size_t N>
IoResult<std::array<unsigned char, N>> read_exact(Reader& reader) {
  std::array<unsigned char, N> bytes{};
  std::size_t filled = 0;
  while (filled < N) {
    auto got = reader.read(reinterpret_cast<char*>(bytes.data()) + filled, N - filled);
    if (!got) {
      if (got.error().kind == IoErrorKind::Interrupted) continue;
      return std::unexpected(std::move(got).error());
    }
    if (*got == 0) return support::io_fail(IoError::custom(IoErrorKind::UnexpectedEof, "unexpected end of file"));
    filled += *got;
  }
  return bytes;
}

std::string to_octal(std::uint16_t value) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + value % 8));
    value /= 8;
  } while (value != 0);
  return out;
}

// A header length: signed 16-bit, -1 standing for 0.
std::expected<std::size_t, std::string> read_length(Reader& reader) {
  auto raw = read_le_u16(reader);
  if (!raw) return reject(raw.error());
  const auto value = static_cast<std::int16_t>(*raw);
  if (value == -1) return std::size_t{0};
  if (value < 0) return reject("incompatible file: length fields must be  >= -1");
  return static_cast<std::size_t>(value);
}

std::vector<std::string> split_names(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    names.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return names;
    start = bar + 1;
  }
}

}  // namespace

IoResult<std::uint8_t> read_byte(Reader& reader) {
  char byte = 0;
  while (true) {
    auto got = reader.read(&byte, 1);
    if (!got) {
      if (got.error().kind == IoErrorKind::Interrupted) continue;
      return std::unexpected(std::move(got).error());
    }
    if (*got == 0) return support::io_fail(IoError::custom(IoErrorKind::Other, "end of file"));
    return static_cast<std::uint8_t>(byte);
  }
}

IoResult<std::uint16_t> read_le_u16(Reader& reader) {
  auto bytes = read_exact<2>(reader);
  if (!bytes) return std::unexpected(std::move(bytes).error());
  return static_cast<std::uint16_t>((*bytes)[0] | ((*bytes)[1] << 8));
}

IoResult<std::uint32_t> read_le_u32(Reader& reader) {
  auto bytes = read_exact<4>(reader);
  if (!bytes) return std::unexpected(std::move(bytes).error());
  const auto& b = *bytes;
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::expected<TermInfo, std::string> parse(Reader& reader) {
  // The magic selects the width of the numbers.
  auto magic = read_le_u16(reader);
  if (!magic) return reject(magic.error());
  if (*magic != magic_16bit && *magic != magic_32bit) return reject("invalid magic number, found " + to_octal(*magic));
  const bool wide_numbers = *magic == magic_32bit;

  // Each length is checked as soon as it is read.
  std::array<std::size_t, 5> lengths{};
  for (std::size_t& length : lengths) {
    auto value = read_length(reader);
    if (!value) return std::unexpected(std::move(value).error());
    length = *value;
  }
  const auto [names_size, bool_count, num_count, string_count, table_size] = lengths;
  // Counts are checked against the name tables before anything else is read,
  // so no count from the header ever indexes past a table.
  if (names_size == 0) return reject("incompatible file: names field must be at least 1 byte wide");
  if (bool_count > boolean_names().size()) return reject("incompatible file: more booleans than expected");
  if (num_count > number_names().size()) return reject("incompatible file: more numbers than expected");
  if (string_count > string_names().size()) return reject("incompatible file: more string offsets than expected");

  // The names section, then its NUL. A short file yields fewer bytes here
  // and fails at the NUL.
  TermInfo info;
  std::string names_text;
  if (auto read = read_up_to(reader, names_size - 1, names_text); !read) return reject(read.error());
  if (!support::is_valid_utf8(names_text)) return reject("input not utf-8");
  info.names = split_names(names_text);

  auto terminator = read_byte(reader);
  if (!terminator) return reject(terminator.error());
  if (*terminator != 0) return reject("incompatible file: missing null terminator for names section");

  // Only the byte 1 marks a present boolean.
  for (std::size_t i = 0; i < bool_count; ++i) {
    auto value = read_byte(reader);
    if (!value) return reject(value.error());
    if (*value == 1) info.booleans.insert_or_assign(std::string(boolean_names()[i]), true);
  }

  // Numbers start on an even offset.
  if ((names_size + bool_count) % 2 != 0) {
    if (auto pad = read_byte(reader); !pad) return reject(pad.error());
  }

  // The all-ones value of the number's width means absent.
  for (std::size_t i = 0; i < num_count; ++i) {
    std::uint32_t value = 0;
    bool absent = false;
    if (wide_numbers) {
      auto wide = read_le_u32(reader);
      if (!wide) return reject(wide.error());
      value = *wide;
      absent = value == 0xFFFFFFFFu;
    } else {
      auto narrow = read_le_u16(reader);
      if (!narrow) return reject(narrow.error());
      value = *narrow;
      absent = value == 0xFFFFu;
    }
    if (!absent) info.numbers.insert_or_assign(std::string(number_names()[i]), value);
  }

  // Without offsets the table is not read at all, whatever its size says.
  if (string_count == 0) return info;

  std::vector<std::uint16_t> offsets;
  offsets.reserve(string_count);
  for (std::size_t i = 0; i < string_count; ++i) {
    auto offset = read_le_u16(reader);
    if (!offset) return reject(offset.error());
    offsets.push_back(*offset);
  }

  // The table is read only as far as the input goes; offsets are checked
  // against what actually arrived.
  std::string table;
  if (auto read = read_up_to(reader, table_size, table); !read) return reject(read.error());

  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::uint16_t offset = offsets[i];
    if (offset == absent_offset) continue;
    // Strings without a short name are known by their long name.
    std::string key(string_key(i));
    if (offset == cancelled_offset) {
      info.strings.insert_or_assign(std::move(key), std::string());
      continue;
    }
    const std::size_t nul = offset < table.size() ? table.find('\0', offset) : std::string::npos;
    if (nul == std::string::npos) return reject("invalid file: missing NUL in string_table");
    info.strings.insert_or_assign(std::move(key), table.substr(offset, nul - offset));
  }
  return info;
}

TermInfo msys_terminfo() {
  TermInfo info;
  info.names = {"cygwin"};
  info.numbers = {{"colors", 8}};
  info.strings = {
      {"sgr0", "\x1b[0m"},
      {"bold", "\x1b[1m"},
      {"setaf", "\x1b[3%p1%dm"},
      {"setab", "\x1b[4%p1%dm"},
  };
  return info;
}

}  // namespace harness::term::terminfo::parser::compiled
