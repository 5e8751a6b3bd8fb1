/*
 * Matches a text against a glob with one cursor in the text and one in the pattern. On a mismatch
 * after a `*`, the star absorbs one more text byte and matching restarts just past the star.
 * Leftover trailing stars then match the empty rest of the text.
 */
#include "harness/support/glob.hpp"

#include <cstddef>

namespace harness::support {

namespace {

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool glob_matches(std::string_view text, std::string_view pattern, bool case_sensitive) {
  const auto same = [case_sensitive](char a, char b) { return case_sensitive ? a == b : lowered(a) == lowered(b); };
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // Matching "abxc" against "a*c": b and then x fail against c, so resume advances twice until
      // the c's line up.
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace harness::support
