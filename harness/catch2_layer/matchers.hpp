// Catch2's matchers for CHECK_THAT, REQUIRE_THAT and THROWS_MATCHES: the
// bases a suite derives its own from, the && || ! combinations, and the
// string, vector, range, floating-point, predicate and exception matchers
// of Catch2 v2 and v3. A failure shows the value and the matcher's
// description, as Catch2 words it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "harness/catch2_layer/stringify.hpp"
#include "harness/check/matchers/strings.hpp"

namespace Catch {

// Every factory below defaults Choice to Yes; No makes the text matchers lower A-Z on both sides
// before comparing.
struct CaseSensitive {
  enum Choice { Yes, No };
};

namespace Matchers {

// The base of every matcher: toString() is what a failure shows.
class MatcherUntypedBase {
 public:
  using harness_c2_matcher = void;
  MatcherUntypedBase() = default;
  MatcherUntypedBase(const MatcherUntypedBase&) = default;
  MatcherUntypedBase& operator=(const MatcherUntypedBase&) = default;
  virtual ~MatcherUntypedBase();
  // toString() is the public face of the protected describe(); the combinations below build their
  // own descriptions from their operands' toString().
  std::string toString() const { return describe(); }

 protected:
  virtual std::string describe() const = 0;
};

// A matcher of T: override match(T const&) and describe().
template <class T>
class MatcherBase : public MatcherUntypedBase {
 public:
  // Matchers of a fixed type override this. Subclasses of MatcherGenericBase provide a match
  // template instead, and the combinations accept both because they call match by name.
  virtual bool match(const T& arg) const = 0;
};

// A matcher whose match is a template (Catch2 v3).
class MatcherGenericBase : public MatcherUntypedBase {};

namespace Impl {
using ::Catch::Matchers::MatcherBase;
using ::Catch::Matchers::MatcherUntypedBase;
}  // namespace Impl

}  // namespace Matchers

using Matchers::MatcherBase;

}  // namespace Catch

namespace harness::catch2_layer {

// is_matcher is true exactly for types that have the nested harness_c2_matcher alias, which every
// class derived from MatcherUntypedBase inherits. It gates the operators and the overloads that
// take a matcher.
template <class M>
using matcher_marker = typename M::harness_c2_matcher;
template <class M, class = void>
inline constexpr bool is_matcher = false;
template <class M>
inline constexpr bool is_matcher<M, std::void_t<matcher_marker<M>>> = true;

// Same as C++20's std::remove_cvref_t.
template <class T>
using remove_cvref_t = std::remove_cv_t<std::remove_reference_t<T>>;

// Keeps the range Contains away from Contains(std::vector), so the vector overload keeps its
// every-wanted-element meaning.
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

// `text` with A-Z in lower case.
std::string lowered(std::string text);

}  // namespace harness::catch2_layer

namespace Catch::Matchers {

// Combinations hold their operands by reference: they live as long as the
// assertion's full expression, as in Catch2.
template <class A, class B>
class MatchAllOf : public MatcherUntypedBase {
 public:
  // match short-circuits: b_ is not consulted once a_ fails. Chains nest, so a && b && c is a
  // MatchAllOf of (a && b) and c, described as "( ( a and b ) and c )". The inner temporary lives
  // until the assertion's full expression ends, and the stored references depend on that.
  MatchAllOf(const A& a, const B& b) : a_(a), b_(b) {}
  template <class Arg>
  bool match(const Arg& arg) const {
    return a_.match(arg) && b_.match(arg);
  }
  std::string describe() const override { return "( " + a_.toString() + " and " + b_.toString() + " )"; }

 private:
  const A& a_;
  const B& b_;
};

template <class A, class B>
class MatchAnyOf : public MatcherUntypedBase {
 public:
  // b_ is tried only when a_ fails; the description joins the two descriptions with " or ".
  MatchAnyOf(const A& a, const B& b) : a_(a), b_(b) {}
  template <class Arg>
  bool match(const Arg& arg) const {
    return a_.match(arg) || b_.match(arg);
  }
  std::string describe() const override { return "( " + a_.toString() + " or " + b_.toString() + " )"; }

 private:
  const A& a_;
  const B& b_;
};

template <class A>
class MatchNotOf : public MatcherUntypedBase {
 public:
  explicit MatchNotOf(const A& a) : a_(a) {}
  template <class Arg>
  bool match(const Arg& arg) const {
    return !a_.match(arg);
  }
  std::string describe() const override { return "not " + a_.toString(); }

 private:
  const A& a_;
};

// enable_if limits these operators to matcher types, so && and || between ordinary values are
// untouched. Each returns a combination that refers to its operands rather than copying them.
template <class A, class B,
          std::enable_if_t<harness::catch2_layer::is_matcher<A> && harness::catch2_layer::is_matcher<B>, int> = 0>
MatchAllOf<A, B> operator&&(const A& a, const B& b) {
  return {a, b};
}
template <class A, class B,
          std::enable_if_t<harness::catch2_layer::is_matcher<A> && harness::catch2_layer::is_matcher<B>, int> = 0>
MatchAnyOf<A, B> operator||(const A& a, const B& b) {
  return {a, b};
}
// Same restriction as above; the result refers to a and inverts its match.
template <class A, std::enable_if_t<harness::catch2_layer::is_matcher<A>, int> = 0>
MatchNotOf<A> operator!(const A& a) {
  return MatchNotOf<A>(a);
}

// ---- strings --------------------------------------------------------------

class StringMatcherBase : public MatcherBase<std::string> {
 public:
  // Shared by the four text matchers: operation_ is the word that describe() puts before the text.
  StringMatcherBase(std::string operation, std::string text, CaseSensitive::Choice sensitivity);
  std::string describe() const override;

 protected:
  // Returns the argument lowered when case is ignored, and an unchanged copy otherwise, matching
  // how text_ was stored.
  std::string adjusted(const std::string& arg) const;

  std::string operation_;
  // sensitive_ must stay declared before text_, because the constructor reads it while
  // initialising text_.
  bool sensitive_;
  std::string text_;
};

class StringEqualsMatcher : public StringMatcherBase {
 public:
  StringEqualsMatcher(std::string text, CaseSensitive::Choice sensitivity);
  bool match(const std::string& arg) const override;
};
class StringContainsMatcher : public StringMatcherBase {
 public:
  StringContainsMatcher(std::string text, CaseSensitive::Choice sensitivity);
  bool match(const std::string& arg) const override;
};
class StartsWithMatcher : public StringMatcherBase {
 public:
  StartsWithMatcher(std::string text, CaseSensitive::Choice sensitivity);
  bool match(const std::string& arg) const override;
};
class EndsWithMatcher : public StringMatcherBase {
 public:
  EndsWithMatcher(std::string text, CaseSensitive::Choice sensitivity);
  bool match(const std::string& arg) const override;
};

// The whole text must match (std::regex's ECMAScript grammar, run in the
// harness's library). Without case, letters of the pattern that no
// backslash escapes, and the text, are compared in lower case.
class RegexMatcher : public MatcherBase<std::string> {
 public:
  RegexMatcher(std::string regex, CaseSensitive::Choice sensitivity);
  bool match(const std::string& arg) const override;
  std::string describe() const override;

 private:
  // regex_ holds the pattern as written and only feeds describe(); matcher_ holds the possibly
  // folded pattern. Keep sensitive_ above matcher_, whose initialiser reads it.
  std::string regex_;
  bool sensitive_;
  harness::matchers::TextMatcher matcher_;
};

// These overloads take text; the vector Equals and Contains templates below are chosen for
// std::vector arguments.
StringEqualsMatcher Equals(const std::string& text, CaseSensitive::Choice sensitivity = CaseSensitive::Yes);
StringContainsMatcher Contains(const std::string& text, CaseSensitive::Choice sensitivity = CaseSensitive::Yes);
StringContainsMatcher ContainsSubstring(const std::string& text,
                                        CaseSensitive::Choice sensitivity = CaseSensitive::Yes);
StartsWithMatcher StartsWith(const std::string& text, CaseSensitive::Choice sensitivity = CaseSensitive::Yes);
EndsWithMatcher EndsWith(const std::string& text, CaseSensitive::Choice sensitivity = CaseSensitive::Yes);
RegexMatcher Matches(const std::string& regex, CaseSensitive::Choice sensitivity = CaseSensitive::Yes);

// ---- vectors (Catch2 v2 and v3) -------------------------------------------

template <class T, class Alloc>
class VectorContainsElementMatcher : public MatcherBase<std::vector<T, Alloc>> {
 public:
  explicit VectorContainsElementMatcher(T element) : element_(std::move(element)) {}
  bool match(const std::vector<T, Alloc>& v) const override {
    // Compares with harness::check::detail::equal, while the matchers below that take a vector of
    // wanted values use the elements' operator==.
    return std::any_of(v.begin(), v.end(), [&](const T& e) { return harness::check::detail::equal(e, element_); });
  }
  std::string describe() const override { return "Contains: " + Detail::stringify(element_); }

 private:
  T element_;
};

template <class T, class AllocComp, class AllocMatch>
class VectorContainsMatcher : public MatcherBase<std::vector<T, AllocMatch>> {
 public:
  explicit VectorContainsMatcher(std::vector<T, AllocComp> wanted) : wanted_(std::move(wanted)) {}
  bool match(const std::vector<T, AllocMatch>& v) const override {
    // Each wanted element only has to appear somewhere, in any order, and repeats are not counted:
    // wanted {1, 1} matches {1}. An empty wanted vector matches every vector.
    for (const T& w : wanted_)
      if (std::find(v.begin(), v.end(), w) == v.end()) return false;
    return true;
  }
  std::string describe() const override { return "Contains: " + Detail::stringify(wanted_); }

 private:
  std::vector<T, AllocComp> wanted_;
};

template <class T, class AllocComp, class AllocMatch>
class VectorEqualsMatcher : public MatcherBase<std::vector<T, AllocMatch>> {
 public:
  explicit VectorEqualsMatcher(std::vector<T, AllocComp> wanted) : wanted_(std::move(wanted)) {}
  bool match(const std::vector<T, AllocMatch>& v) const override {
    // The size check comes first because std::equal with three iterators reads as many elements of
    // wanted_ as v has.
    return v.size() == wanted_.size() && std::equal(v.begin(), v.end(), wanted_.begin());
  }
  std::string describe() const override { return "Equals: " + Detail::stringify(wanted_); }

 private:
  std::vector<T, AllocComp> wanted_;
};

template <class T, class AllocComp, class AllocMatch>
class UnorderedEqualsMatcher : public MatcherBase<std::vector<T, AllocMatch>> {
 public:
  explicit UnorderedEqualsMatcher(std::vector<T, AllocComp> wanted) : wanted_(std::move(wanted)) {}
  bool match(const std::vector<T, AllocMatch>& v) const override {
    // std::is_permutation counts repeats, so {1, 1, 2} does not match {1, 2, 2}; the size check
    // only rejects differing lengths early.
    return v.size() == wanted_.size() && std::is_permutation(wanted_.begin(), wanted_.end(), v.begin(), v.end());
  }
  std::string describe() const override { return "UnorderedEquals: " + Detail::stringify(wanted_); }

 private:
  std::vector<T, AllocComp> wanted_;
};

// Alloc cannot be deduced from the element, so a vector with a different allocator needs it named
// explicitly.
template <class T, class Alloc = std::allocator<T>>
VectorContainsElementMatcher<T, Alloc> VectorContains(const T& element) {
  return VectorContainsElementMatcher<T, Alloc>(element);
}
// AllocMatch defaults to the allocator of the wanted vector; a checked vector with a different
// allocator needs it spelled out.
template <class T, class AllocComp, class AllocMatch = AllocComp>
VectorContainsMatcher<T, AllocComp, AllocMatch> Contains(const std::vector<T, AllocComp>& wanted) {
  return VectorContainsMatcher<T, AllocComp, AllocMatch>(wanted);
}
template <class T, class AllocComp, class AllocMatch = AllocComp>
VectorEqualsMatcher<T, AllocComp, AllocMatch> Equals(const std::vector<T, AllocComp>& wanted) {
  return VectorEqualsMatcher<T, AllocComp, AllocMatch>(wanted);
}
template <class T, class AllocComp, class AllocMatch = AllocComp>
UnorderedEqualsMatcher<T, AllocComp, AllocMatch> UnorderedEquals(const std::vector<T, AllocComp>& wanted) {
  return UnorderedEqualsMatcher<T, AllocComp, AllocMatch>(wanted);
}

// ---- ranges (Catch2 v3) ---------------------------------------------------

template <class T>
class ContainsElementMatcher : public MatcherGenericBase {
 public:
  explicit ContainsElementMatcher(T element) : element_(std::move(element)) {}
  template <class Range>
  bool match(const Range& range) const {
    // Any type with begin() and end() works; an empty range never contains the element.
    for (const auto& e : range)
      if (harness::check::detail::equal(e, element_)) return true;
    return false;
  }
  std::string describe() const override { return "contains element " + Detail::stringify(element_); }

 private:
  T element_;
};

template <class M>
class ContainsMatchingMatcher : public MatcherGenericBase {
 public:
  // The inner matcher is held by value, unlike in the && || ! combinations, so
  // Contains(Equals("x")) keeps its own copy of the inner matcher.
  explicit ContainsMatchingMatcher(M matcher) : matcher_(std::move(matcher)) {}
  template <class Range>
  bool match(const Range& range) const {
    for (const auto& e : range)
      if (matcher_.match(e)) return true;
    return false;
  }
  std::string describe() const override { return "contains element matching " + matcher_.toString(); }

 private:
  M matcher_;
};

// Contains(element) and Contains(matcher) of any range; text and vectors
// keep Catch2 v2's meanings above.
template <class T, std::enable_if_t<!std::is_convertible_v<T, std::string> &&
                                        !harness::catch2_layer::is_vector<harness::catch2_layer::remove_cvref_t<T>>::value,
                                    int> = 0>
auto Contains(T&& element) {
  using Element = harness::catch2_layer::remove_cvref_t<T>;
  // if constexpr picks the kind of matcher: Contains(3) yields ContainsElementMatcher<int>, while
  // Contains(WithinAbs(1.0, 0.1)) yields ContainsMatchingMatcher<WithinAbsMatcher>. Strings and
  // vectors never reach this point because of the enable_if above.
  if constexpr (harness::catch2_layer::is_matcher<Element>) {
    return ContainsMatchingMatcher<Element>(std::forward<T>(element));
  } else {
    return ContainsElementMatcher<Element>(std::forward<T>(element));
  }
}

class IsEmptyMatcher : public MatcherGenericBase {
 public:
  template <class Range>
  bool match(const Range& range) const {
    // Compares begin() with end() rather than calling size(), so ranges without size() work too.
    return range.begin() == range.end();
  }
  std::string describe() const override;
};
inline IsEmptyMatcher IsEmpty() { return {}; }

class HasSizeMatcher : public MatcherGenericBase {
 public:
  explicit HasSizeMatcher(std::size_t size) : size_(size) {}
  template <class Range>
  bool match(const Range& range) const {
    // Counts by walking the range, so it needs only begin() and end() and costs one full pass.
    std::size_t n = 0;
    for (auto it = range.begin(); it != range.end(); ++it) ++n;
    return n == size_;
  }
  std::string describe() const override;

 private:
  std::size_t size_;
};

template <class M>
class SizeMatchesMatcher : public MatcherGenericBase {
 public:
  explicit SizeMatchesMatcher(M matcher) : matcher_(std::move(matcher)) {}
  template <class Range>
  bool match(const Range& range) const {
    std::size_t n = 0;
    for (auto it = range.begin(); it != range.end(); ++it) ++n;
    // The walked count goes to the inner matcher as a std::size_t and is converted to whatever
    // type that matcher's match takes.
    return matcher_.match(n);
  }
  std::string describe() const override { return "size matches " + matcher_.toString(); }

 private:
  M matcher_;
};

inline HasSizeMatcher SizeIs(std::size_t size) { return HasSizeMatcher(size); }
// The enable_if lets SizeIs(3) pick the plain-size overload above and SizeIs(matcher) pick this
// one.
template <class M, std::enable_if_t<harness::catch2_layer::is_matcher<M>, int> = 0>
SizeMatchesMatcher<M> SizeIs(M matcher) {
  return SizeMatchesMatcher<M>(std::move(matcher));
}

// AllMatch, AnyMatch, NoneMatch: how many elements the matcher must match.
template <class M, int Kind>
class QuantifierMatcher : public MatcherGenericBase {
 public:
  explicit QuantifierMatcher(M matcher) : matcher_(std::move(matcher)) {}
  template <class Range>
  bool match(const Range& range) const {
    // Kind 0 stops at the first miss, Kind 1 at the first hit, and Kind 2 at the first hit.
    // Finishing the loop means no early answer was found, so the result is true for all and none
    // and false for any; an empty range therefore passes AllMatch and NoneMatch and fails
    // AnyMatch.
    for (const auto& e : range) {
      const bool matched = matcher_.match(e);
      if (Kind == 0 && !matched) return false;
      if (Kind == 1 && matched) return true;
      if (Kind == 2 && matched) return false;
    }
    return Kind != 1;
  }
  std::string describe() const override {
    // Indexed by Kind, so Kind must be 0, 1 or 2, as the three factories below set it.
    const char* words[] = {"all match ", "any match ", "none match "};
    return words[Kind] + matcher_.toString();
  }

 private:
  M matcher_;
};
template <class M>
QuantifierMatcher<M, 0> AllMatch(M matcher) {
  return QuantifierMatcher<M, 0>(std::move(matcher));
}
template <class M>
QuantifierMatcher<M, 1> AnyMatch(M matcher) {
  return QuantifierMatcher<M, 1>(std::move(matcher));
}
template <class M>
QuantifierMatcher<M, 2> NoneMatch(M matcher) {
  return QuantifierMatcher<M, 2>(std::move(matcher));
}

// ---- floating point -------------------------------------------------------

class WithinAbsMatcher : public MatcherBase<double> {
 public:
  WithinAbsMatcher(double target, double margin) : target_(target), margin_(margin) {}
  bool match(const double& arg) const override;
  std::string describe() const override;

 private:
  double target_;
  double margin_;
};

class WithinRelMatcher : public MatcherBase<double> {
 public:
  WithinRelMatcher(double target, double epsilon) : target_(target), epsilon_(epsilon) {}
  bool match(const double& arg) const override;
  std::string describe() const override;

 private:
  double target_;
  double epsilon_;
};

// Distance in representable values, of floats or of doubles.
class WithinUlpsMatcher : public MatcherBase<double> {
 public:
  WithinUlpsMatcher(double target, std::uint64_t ulps, bool as_float)
      : target_(target), ulps_(ulps), as_float_(as_float) {}
  bool match(const double& arg) const override;
  std::string describe() const override;

 private:
  double target_;
  // ulps_ is the largest allowed gap and is inclusive: 0 demands bit-identical values of one sign,
  // or +0 against -0. as_float_ switches the count from double steps to float steps.
  std::uint64_t ulps_;
  bool as_float_;
};

inline WithinAbsMatcher WithinAbs(double target, double margin) { return {target, margin}; }
inline WithinRelMatcher WithinRel(double target, double epsilon) { return {target, epsilon}; }
// The default epsilon is 100 times the machine epsilon of double, so WithinRel(1.0) accepts a
// relative difference of about 2.2e-14.
inline WithinRelMatcher WithinRel(double target) { return {target, 100 * 2.220446049250313e-16}; }
// The float overloads widen target and epsilon to double; only the default epsilon differs, being
// 100 times float's machine epsilon.
inline WithinRelMatcher WithinRel(float target, float epsilon) { return {target, epsilon}; }
inline WithinRelMatcher WithinRel(float target) { return {target, 100 * 1.1920929e-7}; }
// Overload resolution on the target's type decides the unit: WithinULP(1.0f, 2) counts float
// steps, while WithinULP(1.0, 2) counts double steps.
inline WithinUlpsMatcher WithinULP(double target, std::uint64_t ulps) { return {target, ulps, false}; }
inline WithinUlpsMatcher WithinULP(float target, std::uint64_t ulps) { return {target, ulps, true}; }

// ---- predicates and exceptions --------------------------------------------

template <class T, class Callable>
class PredicateMatcher : public MatcherBase<T> {
 public:
  PredicateMatcher(Callable predicate, std::string description)
      : predicate_(std::move(predicate)), description_(std::move(description)) {}
  // The predicate's result is cast to bool, so callables that return a type explicitly convertible
  // to bool also work.
  bool match(const T& arg) const override { return static_cast<bool>(predicate_(arg)); }
  std::string describe() const override {
    // An empty description gives a fixed placeholder; otherwise the description appears in double
    // quotes.
    return description_.empty() ? "matches undescribed predicate" : "matches predicate: \"" + description_ + "\"";
  }

 private:
  Callable predicate_;
  std::string description_;
};

// Predicate<T>(callable, description): T names the argument, as in Catch2.
template <class T, class Callable>
PredicateMatcher<T, std::decay_t<Callable>> Predicate(Callable&& predicate, const std::string& description = "") {
  // The callable is decayed and stored by value, so a lambda passed as a temporary is kept inside
  // the matcher.
  return PredicateMatcher<T, std::decay_t<Callable>>(std::forward<Callable>(predicate), description);
}

class ExceptionMessageMatcher : public MatcherBase<std::exception> {
 public:
  explicit ExceptionMessageMatcher(std::string message) : message_(std::move(message)) {}
  bool match(const std::exception& error) const override;
  std::string describe() const override;

 private:
  std::string message_;
};
// Message compares the whole what() text; MessageMatches below applies any string matcher to that
// text instead.
ExceptionMessageMatcher Message(const std::string& message);

template <class M>
class ExceptionMessageMatchesMatcher : public MatcherBase<std::exception> {
 public:
  explicit ExceptionMessageMatchesMatcher(M matcher) : matcher_(std::move(matcher)) {}
  // what() is turned into a std::string so that the string matchers above, which are
  // MatcherBase<std::string>, apply to it.
  bool match(const std::exception& error) const override { return matcher_.match(std::string(error.what())); }
  std::string describe() const override { return "matches " + matcher_.toString(); }

 private:
  M matcher_;
};
// MessageMatches(StartsWith("bad")) accepts any exception whose message begins with "bad"; the
// inner matcher is held by value.
template <class M>
ExceptionMessageMatchesMatcher<M> MessageMatches(M matcher) {
  return ExceptionMessageMatchesMatcher<M>(std::move(matcher));
}

}  // namespace Catch::Matchers

namespace Catch {
// Catch2 v2 lets `Catch::Equals(...)` and the like name the matchers.
using namespace Matchers;
}  // namespace Catch
