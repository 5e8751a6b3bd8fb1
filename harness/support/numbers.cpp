#include "harness/support/numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace harness::support {

std::string_view describe(ParseIntError error) {
  switch (error) {
    case ParseIntError::Empty: return "cannot parse integer from empty string";
    case ParseIntError::InvalidDigit: return "invalid digit found in string";
    case ParseIntError::PosOverflow: return "number too large to fit in target type";
    case ParseIntError::Zero: return "number would be zero for non-zero type";
  }
  return "invalid digit found in string";
}

std::expected<std::uint64_t, ParseIntError> parse_u64(std::string_view text) {
  if (text.empty()) return std::unexpected(ParseIntError::Empty);
  if (text.front() == '+') {
    text.remove_prefix(1);
    // A sign with nothing after it is a bad digit, not an empty string.
    if (text.empty()) return std::unexpected(ParseIntError::InvalidDigit);
  }
  std::uint64_t value = 0;
  // Left to right, the first bad character or the first overflow decides.
  for (char c : text) {
    if (c < '0' || c > '9') return std::unexpected(ParseIntError::InvalidDigit);
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return std::unexpected(ParseIntError::PosOverflow);
    value = value * 10 + digit;
  }
  return value;
}

std::expected<std::uint64_t, ParseIntError> parse_nonzero_u64(std::string_view text) {
  auto value = parse_u64(text);
  if (value && *value == 0) return std::unexpected(ParseIntError::Zero);
  return value;
}

namespace {

template <class... Args>
std::string to_chars_string(double value, Args... args) {
  // The library writes "nan" and "-nan"; a not-a-number has no sign here.
  if (std::isnan(value)) return "NaN";
  // Plain notation of a double can need over 300 digits before the point
  // plus the requested decimals; grow until it fits.
  std::vector<char> buffer(64);
  for (;;) {
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, args...);
    if (ec == std::errc{}) return std::string(buffer.data(), end);
    buffer.resize(buffer.size() * 4);
  }
}

}  // namespace

std::string format_fixed(double value, int decimals) {
  return to_chars_string(value, std::chars_format::fixed, decimals);
}

std::string format_shortest(double value) {
  if (!std::isfinite(value)) return to_chars_string(value);
  // The shortest digits come from the scientific form: the library's plain
  // form prints every digit of the exact binary value of a large number
  // (1.2345678901234568e20 as 123456789012345683968, not ...680000).
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc{}) return to_chars_string(value, std::chars_format::fixed);
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  const std::string_view exp_text = sci.substr(e + 1);
  std::from_chars(exp_text.data() + (exp_text.front() == '+' ? 1 : 0), exp_text.data() + exp_text.size(),
                  exponent);
  // Digits before the decimal point; zero or negative for values below 1.
  const long point = 1L + exponent;
  const auto n = static_cast<long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace harness::support
