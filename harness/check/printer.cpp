// The library side of value printing: numbers, quoting and the operator<<
// fallback, kept out of the header so test files compile quickly.
#include "harness/check/printer.hpp"

#include <algorithm>

#include <charconv>
#include <cstdio>
#include <sstream>

#include "harness/check/decompose.hpp"

namespace harness::check::detail {

namespace {

template <class T>
void append_chars(std::string& out, T value) {
  char buffer[64];
  // result.ptr marks the end of what to_chars wrote, and only the characters up to it are
  // appended.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

void append_signed(std::string& out, long long value) { append_chars(out, value); }

void append_unsigned(std::string& out, unsigned long long value) { append_chars(out, value); }

void append_small(std::string& out, int value) {
  append_chars(out, value);
  // Only printable ASCII gets the quoted character: 10 prints as "10" alone, and 0x7F is left out
  // as well.
  if (value >= 0x20 && value < 0x7F) {
    out += " '";
    out += static_cast<char>(value);
    out += '\'';
  }
}

void append_float(std::string& out, float value) { append_chars(out, value); }

void append_float(std::string& out, double value) { append_chars(out, value); }

void append_float(std::string& out, long double value) { append_chars(out, value); }

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        // Other control bytes and DEL become two-digit hex escapes, so byte 1 prints as \x01;
        // bytes from 0x80 up are copied unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_duration_unit(std::string& out, long long num, long long den) {
  struct Unit {
    long long num;
    long long den;
    const char* suffix;
  };
  // Looked up by exact ratio. The month and year entries are the average Gregorian lengths in
  // seconds used by std::chrono (2629746 is 31556952 / 12).
  static constexpr Unit kUnits[] = {
      {1, 1000000000, "ns"}, {1, 1000000, "us"},   {1, 1000, "ms"},       {1, 1, "s"},         {60, 1, "min"},
      {3600, 1, "h"},        {86400, 1, "d"},      {604800, 1, "w"},      {2629746, 1, "mo"},  {31556952, 1, "y"},
  };
  for (const Unit& unit : kUnits) {
    if (unit.num == num && unit.den == den) {
      out += unit.suffix;
      return;
    }
  }
  // An unnamed ratio is written in brackets: 90/1 gives "[90]s", 1/3 gives "[1/3]s".
  out += '[';
  append_chars(out, num);
  if (den != 1) {
    out += '/';
    append_chars(out, den);
  }
  out += "]s";
}

void append_byte(std::string& out, unsigned value) {
  char text[8];
  // Only the low byte is printed: 0x1FF gives "0x FF" minus the space, i.e. "0xFF".
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
  out += text;
}

void append_pointer(std::string& out, const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  out += text;
}

void append_streamed(std::string& out, void (*write)(std::ostream&, const void*), const void* value) {
  // A fresh stream is used for each value, so format flags set on other streams do not carry over.
  std::ostringstream stream;
  write(stream, value);
  out += stream.str();
}

void append_string_hint(std::string& out, std::string_view left, std::string_view right) {
  // Short strings are compared at a glance.
  constexpr std::size_t kLong = 20;
  constexpr std::size_t kExcerpt = 12;
  // Nothing is added when the strings are equal or both are shorter than 20 bytes.
  if (left == right || std::max(left.size(), right.size()) < kLong) return;
  const auto [l, r] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
  // The offset of the first differing byte. When one string is a prefix of the other, it is the
  // shorter one's length and that side's excerpt is empty; substr is valid because at never
  // exceeds either size.
  const auto at = static_cast<std::size_t>(l - left.begin());
  out += "\n  first difference at byte ";
  append_unsigned(out, at);
  out += ": ";
  // Up to 12 bytes from the difference on each side: 26-letter strings differing only at byte 10
  // show "klmnopqrstuv" against the other string's 12 bytes from there.
  append_quoted(out, left.substr(at, kExcerpt));
  out += " vs ";
  append_quoted(out, right.substr(at, kExcerpt));
  static_cast<void>(r);
}

}  // namespace harness::check::detail
