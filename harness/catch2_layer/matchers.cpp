// The Catch2 matchers that are no templates: text, floating-point and
// exception-message matchers, and the descriptions of the range ones.
#include "harness/catch2_layer/matchers.hpp"

#include <cmath>
#include <cstring>

namespace harness::catch2_layer {

// Folds only ASCII A-Z; every other byte, including the bytes of multi-byte UTF-8 characters,
// passes through unchanged, so the case-insensitive matchers ignore case only for ASCII letters.
// The expected text is lowered once at construction, and each argument is lowered at every match.
std::string lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace harness::catch2_layer

namespace Catch::Matchers {
namespace {

// A pattern without case: letters that no backslash escapes in lower case.
std::string folded(std::string pattern) {
  // A backslash makes the loop skip the next character, so escapes such as \D, \W or \S keep their
  // upper-case meaning: the pattern "Ab\Sc" becomes "ab\Sc". A lone trailing backslash simply ends
  // the loop.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      ++i;
    } else if (pattern[i] >= 'A' && pattern[i] <= 'Z') {
      pattern[i] = static_cast<char>(pattern[i] - 'A' + 'a');
    }
  }
  return pattern;
}

// Reads each value's bits as a signed integer of the same width. For two values of one sign, the
// gap between those integers counts the representable values between them, so 1.0f and the next
// float up differ by 1.
template <class F>
bool within_ulps(F a, F b, std::uint64_t ulps) {
  using Int = std::conditional_t<sizeof(F) == 4, std::int32_t, std::int64_t>;
  Int ia = 0;
  Int ib = 0;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  // Values of opposite sign pass only when they compare equal, which means +0 against -0; any
  // other pair across zero fails whatever the ULP budget. Keeping both values on one sign also
  // keeps the subtraction below from overflowing.
  if ((ia < 0) != (ib < 0)) return a == b;
  const Int diff = ia > ib ? ia - ib : ib - ia;
  return static_cast<std::uint64_t>(diff) <= ulps;
}

}  // namespace

MatcherUntypedBase::~MatcherUntypedBase() = default;

// text_ is initialised after sensitive_ because it is declared after it, so its initialiser can
// read sensitive_. Without case, the expected text is stored already lowered.
StringMatcherBase::StringMatcherBase(std::string operation, std::string text, CaseSensitive::Choice sensitivity)
    : operation_(std::move(operation)),
      sensitive_(sensitivity == CaseSensitive::Yes),
      text_(sensitive_ ? std::move(text) : harness::catch2_layer::lowered(std::move(text))) {}

std::string StringMatcherBase::describe() const {
  // Shows the text as stored, so a case-insensitive matcher shows it in lower case.
  return operation_ + ": " + Detail::stringify(text_) + (sensitive_ ? "" : " (case insensitive)");
}

std::string StringMatcherBase::adjusted(const std::string& arg) const {
  return sensitive_ ? arg : harness::catch2_layer::lowered(arg);
}

StringEqualsMatcher::StringEqualsMatcher(std::string text, CaseSensitive::Choice sensitivity)
    : StringMatcherBase("equals", std::move(text), sensitivity) {}
bool StringEqualsMatcher::match(const std::string& arg) const { return adjusted(arg) == text_; }

StringContainsMatcher::StringContainsMatcher(std::string text, CaseSensitive::Choice sensitivity)
    : StringMatcherBase("contains", std::move(text), sensitivity) {}
bool StringContainsMatcher::match(const std::string& arg) const {
  return adjusted(arg).find(text_) != std::string::npos;
}

StartsWithMatcher::StartsWithMatcher(std::string text, CaseSensitive::Choice sensitivity)
    : StringMatcherBase("starts with", std::move(text), sensitivity) {}
// rfind starting at position 0 can only find text_ at the very start, so this is a prefix test; an
// empty text_ matches any argument.
bool StartsWithMatcher::match(const std::string& arg) const { return adjusted(arg).rfind(text_, 0) == 0; }

EndsWithMatcher::EndsWithMatcher(std::string text, CaseSensitive::Choice sensitivity)
    : StringMatcherBase("ends with", std::move(text), sensitivity) {}
bool EndsWithMatcher::match(const std::string& arg) const {
  const std::string value = adjusted(arg);
  // The size check comes first so that value.size() - text_.size() cannot wrap around: "ab"
  // checked against the text "abc" fails at that check.
  return value.size() >= text_.size() && value.compare(value.size() - text_.size(), text_.size(), text_) == 0;
}

// matcher_ is built once here from the pattern, folded when case is ignored, while regex_ keeps
// the pattern as written for describe(). sensitive_ is declared before matcher_, so it is already
// set when the initialiser reads it.
RegexMatcher::RegexMatcher(std::string regex, CaseSensitive::Choice sensitivity)
    : regex_(std::move(regex)),
      sensitive_(sensitivity == CaseSensitive::Yes),
      matcher_(harness::matchers::matches_regex(sensitive_ ? regex_ : folded(regex_))) {}

bool RegexMatcher::match(const std::string& arg) const {
  return matcher_.match(sensitive_ ? arg : harness::catch2_layer::lowered(arg));
}

std::string RegexMatcher::describe() const {
  return "matches " + Detail::stringify(regex_) + (sensitive_ ? " case sensitively" : " case insensitively");
}

StringEqualsMatcher Equals(const std::string& text, CaseSensitive::Choice sensitivity) { return {text, sensitivity}; }
// Contains and ContainsSubstring build the same StringContainsMatcher.
StringContainsMatcher Contains(const std::string& text, CaseSensitive::Choice sensitivity) {
  return {text, sensitivity};
}
StringContainsMatcher ContainsSubstring(const std::string& text, CaseSensitive::Choice sensitivity) {
  return {text, sensitivity};
}
StartsWithMatcher StartsWith(const std::string& text, CaseSensitive::Choice sensitivity) {
  return {text, sensitivity};
}
EndsWithMatcher EndsWith(const std::string& text, CaseSensitive::Choice sensitivity) { return {text, sensitivity}; }
RegexMatcher Matches(const std::string& regex, CaseSensitive::Choice sensitivity) { return {regex, sensitivity}; }

std::string IsEmptyMatcher::describe() const { return "is empty"; }

std::string HasSizeMatcher::describe() const { return "has size == " + std::to_string(size_); }

// Both bounds are inclusive: a target of 1.0 with a margin of 0.5 accepts 1.5 and rejects 1.6. A
// NaN argument fails because every comparison with NaN is false.
bool WithinAbsMatcher::match(const double& arg) const { return arg + margin_ >= target_ && target_ + margin_ >= arg; }
std::string WithinAbsMatcher::describe() const {
  return "is within " + Detail::stringify(margin_) + " of " + Detail::stringify(target_);
}

bool WithinRelMatcher::match(const double& arg) const {
  // The margin scales with the larger magnitude: target 100, epsilon 0.01 and argument 101 give a
  // margin of 1.01, so the gap of 1 passes. An infinite margin, which comes from an infinite value
  // or an overflowing product, is not used; in that case only exact equality counts.
  const double margin = epsilon_ * std::max(std::fabs(arg), std::fabs(target_));
  if (std::isinf(margin)) return arg == target_;
  return arg + margin >= target_ && target_ + margin >= arg;
}
std::string WithinRelMatcher::describe() const {
  // epsilon_ is shown multiplied by 100, so an epsilon of 0.01 reads as one percent.
  return "and " + Detail::stringify(target_) + " are within " + Detail::stringify(epsilon_ * 100) + "% of each other";
}

bool WithinUlpsMatcher::match(const double& arg) const {
  // NaN never matches, not even a NaN target.
  if (std::isnan(arg) || std::isnan(target_)) return false;
  // In float mode both values are narrowed to float first, so the distance is counted in float
  // steps even though the matcher stores doubles.
  if (as_float_) return within_ulps(static_cast<float>(arg), static_cast<float>(target_), ulps_);
  return within_ulps(arg, target_, ulps_);
}
std::string WithinUlpsMatcher::describe() const {
  return "is within " + std::to_string(ulps_) + " ULPs of " + Detail::stringify(target_) + (as_float_ ? "f" : "");
}

// The whole message must equal message_; the comparison is of a std::string against the C string
// that what() returns.
bool ExceptionMessageMatcher::match(const std::exception& error) const { return message_ == error.what(); }
std::string ExceptionMessageMatcher::describe() const {
  return "exception message matches " + Detail::stringify(message_);
}
ExceptionMessageMatcher Message(const std::string& message) { return ExceptionMessageMatcher(message); }

}  // namespace Catch::Matchers
