// The debug form of a text and the two Unicode lookups behind it.
#include "harness/support/debug_str.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "harness/support/unicode_tables.hpp"
#include "harness/support/utf8.hpp"

namespace harness::support {

namespace {

bool in_ranges(std::span<const CodePointRange> ranges, char32_t cp) {
  // The first range whose end is not below cp is the only one that can hold it.
  const auto it = std::lower_bound(ranges.begin(), ranges.end(), cp,
                                   [](const CodePointRange& r, char32_t c) { return r.last < c; });
  return it != ranges.end() && it->first <= cp;
}

// Writes \<kind>{hex}: lowercase digits, no leading zeros.
void append_hex_escape(std::string& out, char kind, std::uint32_t value) {
  static constexpr char digits[] = "0123456789abcdef";
  char buffer[8];
  std::size_t n = 0;
  do {
    buffer[n++] = digits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  out += '\\';
  out += kind;
  out += '{';
  while (n > 0) out += buffer[--n];
  out += '}';
}

// Decodes a sequence already known to be well-formed.
char32_t decode(std::string_view seq) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(seq[i]); };
  switch (seq.size()) {
    case 1: return b(0);
    case 2: return (char32_t{b(0)} & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (char32_t{b(0)} & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default:
      return (char32_t{b(0)} & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 |
             (b(3) & 0x3F);
  }
}

}  // namespace

bool is_printable(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return true;  // the common case, no search
  if (cp > 0x10FFFF) return false;
  return !in_ranges(non_printable_ranges(), cp);
}

bool is_grapheme_extend(char32_t cp) {
  if (cp < 0x300) return false;  // nothing below the combining diacritics
  return in_ranges(grapheme_extend_ranges(), cp);
}

std::string debug_str(std::string_view utf8_text) {
  std::string out;
  out.reserve(utf8_text.size() + 2);
  out += '"';
  // Only the first character can combine with the opening quote.
  bool first = true;
  while (!utf8_text.empty()) {
    std::size_t invalid = 0;
    const std::size_t len = utf8_sequence_length(utf8_text, &invalid);
    if (len == 0) {
      // Not text at all: show the raw bytes rather than a replacement
      // character, so the message keeps what was really there.
      for (std::size_t i = 0; i < invalid; ++i)
        append_hex_escape(out, 'x', static_cast<unsigned char>(utf8_text[i]));
      utf8_text.remove_prefix(invalid);
      first = false;
      continue;
    }
    const std::string_view seq = utf8_text.substr(0, len);
    const char32_t cp = decode(seq);
    switch (cp) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (!is_printable(cp) || (first && is_grapheme_extend(cp)))
          append_hex_escape(out, 'u', cp);
        else
          out += seq;
    }
    utf8_text.remove_prefix(len);
    first = false;
  }
  out += '"';
  return out;
}

}  // namespace harness::support
