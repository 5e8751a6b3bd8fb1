// Text matchers, and the string difference that equals shows.
#include "harness/check/matchers/strings.hpp"

#include <regex>

#include "harness/check/decompose.hpp"

namespace harness::matchers {

namespace {

// Empty when the pattern compiles; what std::regex says otherwise.
std::string compile_error(const std::string& pattern, std::regex* compiled) {
  try {
    std::regex built(pattern, std::regex::ECMAScript);
    if (compiled != nullptr) *compiled = std::move(built);
    return {};
  } catch (const std::regex_error& error) {
    return error.what();
  }
}

}  // namespace

bool TextMatcher::match_text(std::string_view text) const {
  switch (kind_) {
    case Kind::contains: return text.find(pattern_) != std::string_view::npos;
    case Kind::starts_with: return text.starts_with(pattern_);
    case Kind::ends_with: return text.ends_with(pattern_);
    case Kind::regex: break;
  }
  std::regex compiled;
  if (!compile_error(pattern_, &compiled).empty()) return false;
  return std::regex_match(text.begin(), text.end(), compiled);
}

std::string TextMatcher::describe() const {
  constexpr const char* kWords[] = {"contains substring ", "starts with ", "ends with ", "matches regex "};
  return kWords[static_cast<std::size_t>(kind_)] + check::to_text(pattern_);
}

std::string TextMatcher::pattern_error() const {
  if (kind_ != Kind::regex) return {};
  const std::string error = compile_error(pattern_, nullptr);
  return error.empty() ? std::string() : "not a valid regex: " + error;
}

namespace detail {

std::string string_difference(std::string_view value, std::string_view expected) {
  std::string out;
  check::detail::append_string_hint(out, value, expected);
  // The hint comes as an extra detail line; here it is the line itself.
  const std::string_view prefix = "\n  ";
  if (out.starts_with(prefix)) out.erase(0, prefix.size());
  return out;
}

}  // namespace detail

}  // namespace harness::matchers
