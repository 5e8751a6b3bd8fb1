// EXPECT_THAT / ASSERT_THAT and GoogleTest's common matchers, mapped onto
// harness::matchers (Eq is equals, HasSubstr is contains_substring, ...).
// The regular expressions are POSIX extended ones, as GoogleTest's on Linux.
#pragma once

#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "harness/check/matchers.hpp"
#include "harness/gtest_layer/regex.hpp"
#include "harness/gtest_layer/assertions.hpp"

namespace harness::gtest_layer {

// Within 4 units in the last place (the same rule as FLOAT_EQ), NaN never.
bool almost_equal(float a, float b);
bool almost_equal(double a, double b);
// The same text but for the case of ASCII letters (as EXPECT_STRCASEEQ).
bool equal_ignoring_case(std::string_view a, std::string_view b);

// Looks up the matcher for T from whatever was given and tries it. On success, nothing is built.
// On failure, the text starts from head() with the macro and both spelled arguments joined by ",
// ", so EXPECT_THAT(x, Eq(3)) passes "x, Eq(3)". Then comes an indented line describing why the
// value failed.
template <class T, class X>
testing::AssertionResult that(const char* macro, const char* value_text, const char* matcher_text, const T& value,
                              const X& given) {
  const auto& matcher = matchers::detail::matcher_ref<T>(given);
  if (matcher.match(value)) return testing::AssertionSuccess();
  std::string text = head(macro, std::string(value_text) + ", " + matcher_text);
  text += "\n  ";
  text += check::detail::that_failure(value, matcher);
  return testing::AssertionFailure() << text;
}

// Backs ContainsRegex (whole_ false, the pattern may match any part) and MatchesRegex (whole_
// true, it must match the entire text).
class RegexMatcher {
 public:
  RegexMatcher(std::string pattern, bool whole) : pattern_(std::move(pattern)), whole_(whole) {}
  template <class T, std::enable_if_t<check::detail::StringLike<T>, int> = 0>
  bool match(const T& value) const {
    // Text that is_null_text reports fails before the pattern is tried, so a null string matches
    // no regular expression.
    return !matchers::detail::is_null_text(value) && regex_matches(pattern_, matchers::detail::text_of(value), whole_);
  }
  std::string describe() const {
    return (whole_ ? "matches regular expression " : "contains regular expression ") + check::to_text(pattern_);
  }

 private:
  std::string pattern_;
  bool whole_;
};

// Backs FloatEq (F is float) and DoubleEq (F is double).
template <class F>
class UlpsMatcher {
 public:
  explicit UlpsMatcher(F expected) : expected_(expected) {}
  template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
  bool match(const T& value) const {
    // The value is cast to F before the ULP test. So DoubleEq(0.1) on 0.1f compares the widened
    // float 0.100000001490116 with 0.1, which are far more than 4 double ULPs apart, and fails.
    return almost_equal(static_cast<F>(value), expected_);
  }
  std::string describe() const { return "within 4 ULPs of " + check::to_text(expected_); }

 private:
  F expected_;
};

// Matches every value of every type. A<T>, An<T> and _ all return it, and none of them consults T.
struct Anything {
  template <class T>
  bool match(const T&) const {
    return true;
  }
  std::string describe() const { return "anything"; }
};

// Truly(predicate): the predicate holds for the value.
template <class F>
class PredicateMatcher {
 public:
  explicit PredicateMatcher(F predicate) : predicate_(std::move(predicate)) {}
  // Takes part only when the predicate can be called with the value. Predicates that return int or
  // a pointer count as true when nonzero.
  template <class T, std::enable_if_t<std::is_invocable_v<const F&, const T&>, int> = 0>
  bool match(const T& value) const {
    return static_cast<bool>(predicate_(value));
  }
  std::string describe() const { return "satisfies the given predicate"; }

 private:
  F predicate_;
};

// first_t and second_t are the member types without const or reference, so PairMatcher checks each
// inner matcher against the plain member type.
template <class T>
using first_t = check::detail::remove_cvref_t<decltype(std::declval<const T&>().first)>;
template <class T>
using second_t = check::detail::remove_cvref_t<decltype(std::declval<const T&>().second)>;

// Pair(first, second): a pair, or a map's entry, whose members match.
template <class A, class B>
class PairMatcher {
 public:
  PairMatcher(A first, B second) : first_(std::move(first)), second_(std::move(second)) {}
  template <class T, std::enable_if_t<matchers::MatcherFor<A, first_t<T>> && matchers::MatcherFor<B, second_t<T>>, int> = 0>
  bool match(const T& value) const {
    // The second member is not tried when the first already fails.
    return first_.match(value.first) && second_.match(value.second);
  }
  std::string describe() const {
    return "has first " + matchers::detail::item_text(first_) + " and second " + matchers::detail::item_text(second_);
  }

 private:
  A first_;
  B second_;
};

// Field(&S::x, m), Property(&S::get, m), Key(m): the member, what the
// getter returns, or a pair's first member, matches.
template <class Get, class M>
class MemberMatcher {
 public:
  // what_ keeps the pointer, not a copy. Field, Property and Key each pass a string literal.
  MemberMatcher(Get get, M inner, const char* what) : get_(get), inner_(std::move(inner)), what_(what) {}
  template <class T, std::enable_if_t<std::is_invocable_v<const Get&, const T&>, int> = 0>
  bool match(const T& value) const {
    // std::invoke lets one class serve three uses: a data-member pointer yields the member, a
    // member-function pointer calls the getter, and FirstOf yields .first.
    return inner_.match(std::invoke(get_, value));
  }
  std::string describe() const { return std::string(what_) + " " + matchers::detail::item_text(inner_); }

 private:
  Get get_;
  M inner_;
  const char* what_;
};

struct FirstOf {
  template <class T>
  auto operator()(const T& pair) const -> decltype((pair.first)) {
    return pair.first;
  }
};

// IsTrue(), IsFalse(): the value as a condition.
struct TruthMatcher {
  bool expected;
  template <class T>
  bool match(const T& value) const {
    // Any value convertible to bool works. A non-null pointer or a nonzero number matches
    // IsTrue().
    return static_cast<bool>(value) == expected;
  }
  std::string describe() const { return expected ? "is true" : "is false"; }
};

// StrCaseEq, StrCaseNe: equal text, ignoring the case of ASCII letters.
class CaseInsensitiveMatcher {
 public:
  CaseInsensitiveMatcher(std::string expected, bool equal) : expected_(std::move(expected)), equal_(equal) {}
  template <class T, std::enable_if_t<check::detail::StringLike<T>, int> = 0>
  bool match(const T& value) const {
    // Null text fails for both StrCaseEq and StrCaseNe. equal_ sets the sense: StrCaseNe("abc") on
    // "ABC" finds the texts equal, and true == false gives no match.
    return !matchers::detail::is_null_text(value) &&
           equal_ignoring_case(matchers::detail::text_of(value), expected_) == equal_;
  }
  std::string describe() const {
    return (equal_ ? "equals, ignoring case, " : "differs, ignoring case, from ") + check::to_text(expected_);
  }

 private:
  std::string expected_;
  bool equal_;
};

// ElementsAreArray: exactly these elements, in this order.
template <class V>
class ElementsArrayMatcher {
 public:
  explicit ElementsArrayMatcher(std::vector<V> expected) : expected_(std::move(expected)) {}
  template <class R, std::enable_if_t<check::detail::Range<R>, int> = 0>
  bool match(const R& range) const {
    auto at = expected_.begin();
    for (const auto& element : range) {
      if (at == expected_.end() || !check::detail::equal(element, *at)) return false;
      ++at;
    }
    return at == expected_.end();
  }
  std::string describe() const { return "has elements " + check::to_text(expected_); }

 private:
  std::vector<V> expected_;
};

struct IsNullMatcher {
  template <class T>
  bool match(const T& value) const {
    // Needs a value comparable with nullptr, such as a raw or smart pointer.
    return value == nullptr;
  }
  std::string describe() const { return "null"; }
};

}  // namespace harness::gtest_layer

namespace testing {

template <class X>
auto Eq(X&& x) {
  return harness::matchers::equals(std::forward<X>(x));
}
template <class X>
auto Ne(X&& x) {
  // Ne is the negation of equals, so its failure text is the one not_ gives.
  return harness::matchers::not_(harness::matchers::equals(std::forward<X>(x)));
}
template <class X>
auto Lt(X&& x) {
  return harness::matchers::lt(std::forward<X>(x));
}
template <class X>
auto Le(X&& x) {
  return harness::matchers::le(std::forward<X>(x));
}
template <class X>
auto Gt(X&& x) {
  return harness::matchers::gt(std::forward<X>(x));
}
template <class X>
auto Ge(X&& x) {
  return harness::matchers::ge(std::forward<X>(x));
}
// The text is held as std::string, so a char* value is compared by its characters.
inline auto StrEq(std::string text) { return harness::matchers::equals(std::move(text)); }
inline auto HasSubstr(std::string text) { return harness::matchers::contains_substring(std::move(text)); }
inline auto StartsWith(std::string text) { return harness::matchers::starts_with(std::move(text)); }
inline auto EndsWith(std::string text) { return harness::matchers::ends_with(std::move(text)); }
// Searches for the pattern anywhere in the text.
inline harness::gtest_layer::RegexMatcher ContainsRegex(std::string pattern) {
  return harness::gtest_layer::RegexMatcher(std::move(pattern), false);
}
// The pattern must match the whole text.
inline harness::gtest_layer::RegexMatcher MatchesRegex(std::string pattern) {
  return harness::gtest_layer::RegexMatcher(std::move(pattern), true);
}
template <class... X>
auto ElementsAre(X&&... x) {
  return harness::matchers::elements_are(std::forward<X>(x)...);
}
template <class... X>
auto UnorderedElementsAre(X&&... x) {
  return harness::matchers::unordered_elements_are(std::forward<X>(x)...);
}
template <class X>
auto Contains(X&& x) {
  return harness::matchers::contains(std::forward<X>(x));
}
template <class X>
auto Each(X&& x) {
  return harness::matchers::each(std::forward<X>(x));
}
template <class X>
auto SizeIs(X&& x) {
  return harness::matchers::size_is(std::forward<X>(x));
}
inline auto IsEmpty() { return harness::matchers::is_empty(); }
template <class X>
auto Not(X&& x) {
  return harness::matchers::not_(std::forward<X>(x));
}
template <class... X>
auto AllOf(X&&... x) {
  return harness::matchers::all_of(std::forward<X>(x)...);
}
template <class... X>
auto AnyOf(X&&... x) {
  return harness::matchers::any_of(std::forward<X>(x)...);
}
template <class X>
auto Optional(X&& x) {
  return harness::matchers::has_value(std::forward<X>(x));
}
template <class X>
auto Pointee(X&& x) {
  return harness::matchers::pointee(std::forward<X>(x));
}
// An absolute tolerance: the value matches when it is within max_abs_error of expected.
inline auto DoubleNear(double expected, double max_abs_error) {
  return harness::matchers::within_abs(expected, max_abs_error);
}
inline auto FloatNear(float expected, float max_abs_error) {
  return harness::matchers::within_abs(expected, max_abs_error);
}
inline harness::gtest_layer::UlpsMatcher<float> FloatEq(float expected) {
  return harness::gtest_layer::UlpsMatcher<float>(expected);
}
inline harness::gtest_layer::UlpsMatcher<double> DoubleEq(double expected) {
  return harness::gtest_layer::UlpsMatcher<double>(expected);
}
// The predicate is stored decayed and by value, so a lambda or a function name can be passed.
template <class F>
harness::gtest_layer::PredicateMatcher<std::decay_t<F>> Truly(F&& predicate) {
  return harness::gtest_layer::PredicateMatcher<std::decay_t<F>>(std::forward<F>(predicate));
}
template <class A, class B>
auto Pair(A&& first, B&& second) {
  using harness::matchers::detail::as_matcher;
  using harness::matchers::detail::matcher_t;
  // Each argument goes through as_matcher, and matcher_t names its result type, so the stored
  // types are the ones PairMatcher is instantiated with.
  return harness::gtest_layer::PairMatcher<matcher_t<A>, matcher_t<B>>(as_matcher(std::forward<A>(first)),
                                                                         as_matcher(std::forward<B>(second)));
}
// Class and Member are deduced from the member pointer, so Field(&S::x, m) needs no explicit
// types.
template <class Class, class Member, class X>
auto Field(Member Class::*field, X&& x) {
  using M = harness::matchers::detail::matcher_t<X>;
  return harness::gtest_layer::MemberMatcher<Member Class::*, M>(
      field, harness::matchers::detail::as_matcher(std::forward<X>(x)), "has a field that");
}
// Limited to member-function pointers, so a data-member pointer goes to Field and not here.
template <class Getter, class X, std::enable_if_t<std::is_member_function_pointer_v<Getter>, int> = 0>
auto Property(Getter getter, X&& x) {
  using M = harness::matchers::detail::matcher_t<X>;
  return harness::gtest_layer::MemberMatcher<Getter, M>(getter, harness::matchers::detail::as_matcher(std::forward<X>(x)),
                                                        "has a property that");
}
template <class X>
auto Key(X&& x) {
  using M = harness::matchers::detail::matcher_t<X>;
  // FirstOf has no state; {} builds it.
  return harness::gtest_layer::MemberMatcher<harness::gtest_layer::FirstOf, M>(
      {}, harness::matchers::detail::as_matcher(std::forward<X>(x)), "has a key that is");
}
inline harness::gtest_layer::TruthMatcher IsTrue() { return {true}; }
inline harness::gtest_layer::TruthMatcher IsFalse() { return {false}; }
inline harness::gtest_layer::CaseInsensitiveMatcher StrCaseEq(std::string text) { return {std::move(text), true}; }
inline harness::gtest_layer::CaseInsensitiveMatcher StrCaseNe(std::string text) { return {std::move(text), false}; }
// A<T>(), An<T>(): any value.
template <class T>
harness::gtest_layer::Anything A() {
  return {};
}
template <class T>
harness::gtest_layer::Anything An() {
  return {};
}
// The elements are copied into a vector of the decayed element type, so the matcher keeps no
// reference to the container.
template <class C>
auto ElementsAreArray(const C& container) {
  using V = std::decay_t<decltype(*std::begin(container))>;
  return harness::gtest_layer::ElementsArrayMatcher<V>(std::vector<V>(std::begin(container), std::end(container)));
}
// A braced list cannot deduce the container overload's C, so this overload takes it.
template <class T>
auto ElementsAreArray(std::initializer_list<T> list) {
  return harness::gtest_layer::ElementsArrayMatcher<T>(std::vector<T>(list));
}
inline harness::gtest_layer::IsNullMatcher IsNull() { return {}; }
// NotNull is the negation of IsNull, so it applies to whatever IsNull can compare with nullptr.
inline auto NotNull() { return harness::matchers::not_(harness::gtest_layer::IsNullMatcher{}); }
// `_`: any value.
inline const harness::gtest_layer::Anything _{};

}  // namespace testing

// The value and the matcher are both stringised for the failure text. The last argument is false
// here and true in ASSERT_THAT; that flag is the only difference between the two macros.
#define EXPECT_THAT(VALUE, MATCHER) \
  GTEST_LAYER_ASSERT_(::harness::gtest_layer::that("EXPECT_THAT", #VALUE, #MATCHER, VALUE, MATCHER), false)
#define ASSERT_THAT(VALUE, MATCHER) \
  GTEST_LAYER_ASSERT_(::harness::gtest_layer::that("ASSERT_THAT", #VALUE, #MATCHER, VALUE, MATCHER), true)

// gMock's mocking is left out: one message where a suite uses it.
#define GTEST_LAYER_MOCKING_ \
  "gMock's mocking is not supported by harness::gtest: build the suite with GoogleTest and run it with harness-run"
// Each expansion is a static_assert(false), so any use stops compilation with the named macro and
// the shared message.
#define MOCK_METHOD(...) static_assert(false, "MOCK_METHOD: " GTEST_LAYER_MOCKING_)
// The numbered and const forms all expand to MOCK_METHOD(), so each reports as MOCK_METHOD.
#define MOCK_METHOD0(...) MOCK_METHOD()
#define MOCK_METHOD1(...) MOCK_METHOD()
#define MOCK_METHOD2(...) MOCK_METHOD()
#define MOCK_METHOD3(...) MOCK_METHOD()
#define MOCK_CONST_METHOD0(...) MOCK_METHOD()
#define MOCK_CONST_METHOD1(...) MOCK_METHOD()
#define MOCK_CONST_METHOD2(...) MOCK_METHOD()
// EXPECT_CALL and ON_CALL each stop compilation with their own name in front of the shared
// message.
#define EXPECT_CALL(...) static_assert(false, "EXPECT_CALL: " GTEST_LAYER_MOCKING_)
#define ON_CALL(...) static_assert(false, "ON_CALL: " GTEST_LAYER_MOCKING_)
