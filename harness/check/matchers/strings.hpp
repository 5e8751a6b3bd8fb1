// Matchers of text: contains_substring, starts_with, ends_with and
// matches_regex. They accept anything that converts to std::string_view;
// the work, std::regex included, is done in the library.
#pragma once

#include <string>
#include <string_view>

#include "harness/check/matchers/core.hpp"

namespace harness::matchers {

class TextMatcher {
 public:
  enum class Kind { contains, starts_with, ends_with, regex };

  TextMatcher(Kind kind, std::string pattern) : kind_(kind), pattern_(static_cast<std::string&&>(pattern)) {}

  template <class T, std::enable_if_t<detail::StringLike<T>, int> = 0>
  bool match(const T& value) const {
    return match_text(detail::text_of(value));
  }
  std::string describe() const;
  // Only a pattern that is no regular expression has something to add.
  template <class T, std::enable_if_t<detail::StringLike<T>, int> = 0>
  std::string explain(const T&) const {
    return pattern_error();
  }

 private:
  bool match_text(std::string_view text) const;
  std::string pattern_error() const;

  Kind kind_;
  std::string pattern_;
};

inline TextMatcher contains_substring(std::string text) {
  return TextMatcher(TextMatcher::Kind::contains, static_cast<std::string&&>(text));
}
inline TextMatcher starts_with(std::string prefix) {
  return TextMatcher(TextMatcher::Kind::starts_with, static_cast<std::string&&>(prefix));
}
inline TextMatcher ends_with(std::string suffix) {
  return TextMatcher(TextMatcher::Kind::ends_with, static_cast<std::string&&>(suffix));
}
// The whole text must match the pattern (ECMAScript grammar of std::regex).
inline TextMatcher matches_regex(std::string pattern) {
  return TextMatcher(TextMatcher::Kind::regex, static_cast<std::string&&>(pattern));
}

}  // namespace harness::matchers
