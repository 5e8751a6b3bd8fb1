/*
 * Removes delay markers from capability bytes by scanning left to right: at each position
 * padding_length reports the length of a marker starting there, and strip_padding either skips
 * that many bytes or copies one byte.
 */
#include "harness/term/terminfo/padding.hpp"

namespace harness::term::terminfo {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the delay marker at the start of `text`, or 0.
std::size_t padding_length(std::string_view text) {
  // The shortest marker, such as "$<5>", has four bytes, so shorter text cannot match.
  if (text.size() < 4 || text[0] != '$' || text[1] != '<') return 0;
  std::size_t i = 2;
  const std::size_t digits_start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  bool has_digits = i > digits_start;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t fraction_start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    has_digits = has_digits || i > fraction_start;
  }
  // A "." with no digits on either side, as in "$<.>", is not a marker.
  if (!has_digits) return 0;
  while (i < text.size() && (text[i] == '*' || text[i] == '/')) ++i;
  // Example: "$<2.5*>x" gives 7, the index just past '>'; a missing '>' gives 0, so the text is
  // kept.
  return i < text.size() && text[i] == '>' ? i + 1 : 0;
}

}  // namespace

std::string strip_padding(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // After a skip, scanning resumes right after the '>', so adjacent markers are both removed.
    if (const std::size_t skip = padding_length(bytes.substr(i)); skip != 0) {
      i += skip;
    } else {
      out.push_back(bytes[i++]);
    }
  }
  return out;
}

}  // namespace harness::term::terminfo
