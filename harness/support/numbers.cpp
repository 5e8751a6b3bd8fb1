#include "harness/support/numbers.hpp"

#include <charconv>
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
  return to_chars_string(value, std::chars_format::fixed);
}

}  // namespace harness::support
