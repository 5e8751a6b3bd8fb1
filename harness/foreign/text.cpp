/*
 * Small string helpers for the framework adapters. trim and lines return views into the caller's
 * text, so that text must outlive their results.
 */
#include "harness/foreign/text.hpp"

#include <charconv>

namespace harness::foreign::text {

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // find_last_not_of cannot return npos here, because a non-space character was already found at
  // first.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Example: "a\nb\n" gives "a" and "b", while "a\n\nb" gives "a", "" and "b".
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::optional<std::uint32_t> parse_line_number(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow sets an error code, and a trailing non-digit leaves end short, so "4294967296" and
  // "12a" are both rejected.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string join_lines(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  out += '\n';
  out += b;
  return out;
}

std::string tail(std::string_view text, std::size_t limit) {
  text = trim(text);
  if (text.size() <= limit) return std::string(text);
  // The "[...]" mark makes the result up to limit + 5 bytes long.
  return "[...]" + std::string(text.substr(text.size() - limit));
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i != 0) out += separator;
    out += pieces[i];
  }
  return out;
}

}  // namespace harness::foreign::text
