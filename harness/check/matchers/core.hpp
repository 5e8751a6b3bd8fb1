// What a matcher is, the pieces every matcher shares, and the matchers that
// compare with a value or combine others: equals, not_, all_of, any_of, and
// the orderings lt, le, gt, ge. Compiles as C++17 and C++20 and stays
// light: no standard header beyond what the value printer already brings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "harness/check/compare.hpp"
#include "harness/check/printer.hpp"

namespace harness::matchers {

// A matcher says what it expects: describe() gives "equal to 5", "starts
// with \"ab\"". It also has `bool match(const T&) const` for the values it
// accepts, and may have `std::string explain(const T&) const`: why a value
// that did not match failed ("element 2 is 2, expected 5").
namespace detail {

template <class M>
using describe_result = decltype(std::declval<const M&>().describe());
template <class M, class T>
using match_result = decltype(std::declval<const M&>().match(std::declval<const T&>()));

template <class M, class = void>
inline constexpr bool describes = false;
template <class M>
inline constexpr bool describes<M, std::void_t<describe_result<M>>> =
    std::is_convertible_v<describe_result<M>, std::string>;

template <class M, class T, class = void>
inline constexpr bool matches = false;
template <class M, class T>
inline constexpr bool matches<M, T, std::void_t<match_result<M, T>>> = std::is_convertible_v<match_result<M, T>, bool>;

}  // namespace detail

template <class M>
inline constexpr bool Matcher = std::is_class_v<M> && detail::describes<M>;

template <class M, class T>
inline constexpr bool MatcherFor = Matcher<M> && detail::matches<M, T>;

namespace detail {

using check::detail::StringLike;

// A string's characters; a null char pointer reads as no text.
template <class T>
std::string_view text_of(const T& value) {
  if constexpr (std::is_pointer_v<T>) {
    if (value == nullptr) return {};
  }
  return std::string_view(value);
}

template <class T>
bool is_null_text(const T& value) {
  if constexpr (std::is_pointer_v<T>) {
    return value == nullptr;
  } else {
    static_cast<void>(value);
    return false;
  }
}

template <class T, class V>
using equal_op = decltype(std::declval<const T&>() == std::declval<const V&>());
template <class T, class V>
using less_op = decltype(std::declval<const T&>() < std::declval<const V&>());

template <class T, class V>
inline constexpr bool EqualityComparable =
    (StringLike<T> && StringLike<V>) || check::detail::is_detected<equal_op, T, V>;

template <class T, class V>
inline constexpr bool Ordered = (StringLike<T> && StringLike<V>) || check::detail::is_detected<less_op, T, V>;

// Where "first difference at byte N" helps: long strings that differ.
std::string string_difference(std::string_view value, std::string_view expected);
// A failure's head ("points to 4"), then a part's own reason when it has one.
std::string with_reason(std::string head, const std::string& reason);

// A fixed list of matchers, visited in order; all() stops at the first
// visit that returns false. Hand-rolled to keep <tuple> out of test files.
template <std::size_t I, class M>
struct Slot {
  M matcher;
};

template <class Indices, class... M>
struct SlotList;

template <std::size_t... I, class... M>
struct SlotList<std::index_sequence<I...>, M...> : Slot<I, M>... {
  static constexpr std::size_t size = sizeof...(M);

  template <class F>
  bool all(F&& visit) const {
    return (visit(I, static_cast<const Slot<I, M>&>(*this).matcher) && ...);
  }
};

template <class... M>
using Slots = SlotList<std::index_sequence_for<M...>, M...>;

}  // namespace detail

namespace detail {

// Why a comparison of mixed signedness surprised: "-1 was compared as
// 4294967295 (converted to unsigned int)"; empty when no value changed.
template <class A, class B>
std::string conversion_reason(const A& a, const B& b) {
  std::string notes;
  check::detail::append_conversion_notes(notes, a, b);
  constexpr std::string_view kNote = "\n  note: ";
  std::string reason;
  for (std::size_t at = notes.find(kNote); at != std::string::npos;) {
    const std::size_t next = notes.find(kNote, at + kNote.size());
    if (!reason.empty()) reason += "; ";
    reason += notes.substr(at + kNote.size(), next == std::string::npos ? std::string::npos : next - at - kNote.size());
    at = next;
  }
  return reason;
}

}  // namespace detail

// The matcher a value stands for where a matcher is expected: the value
// compared with equals.
template <class V>
class Equals {
 public:
  explicit Equals(V expected) : expected_(static_cast<V&&>(expected)) {}

  template <class T, std::enable_if_t<detail::EqualityComparable<T, V>, int> = 0>
  bool match(const T& value) const {
    if constexpr (detail::StringLike<T> && detail::StringLike<V>) {
      // Text compares as text; a null pointer equals only a null pointer.
      if (detail::is_null_text(value) || detail::is_null_text(expected_))
        return detail::is_null_text(value) && detail::is_null_text(expected_);
      return detail::text_of(value) == detail::text_of(expected_);
    } else {
      return check::detail::equal(value, expected_);
    }
  }
  std::string describe() const { return "equal to " + check::to_text(expected_); }
  template <class T>
  std::string explain(const T& value) const {
    if constexpr (detail::StringLike<T> && detail::StringLike<V>) {
      return detail::string_difference(detail::text_of(value), detail::text_of(expected_));
    } else {
      return detail::conversion_reason(value, expected_);
    }
  }
  // The expected value itself, which lists of expectations show alone.
  const std::remove_reference_t<V>& expected_value() const { return expected_; }

 private:
  V expected_;
};

namespace detail {

template <class X>
using matcher_t = std::conditional_t<Matcher<std::decay_t<X>>, std::decay_t<X>, Equals<std::decay_t<X>>>;

// A matcher as given, or a value made into equals(value).
template <class X>
matcher_t<X> as_matcher(X&& given) {
  return matcher_t<X>(static_cast<X&&>(given));
}

// The matcher a check of a T uses, without copying: the given one, or
// equals referring to the given value. Decided with T known, so that a
// value type that happens to have describe() still compares as a value.
template <class T, class X>
decltype(auto) matcher_ref(const X& given) {
  if constexpr (MatcherFor<X, T> || !EqualityComparable<T, X>) {
    return (given);
  } else {
    return Equals<const X&>(given);
  }
}

template <class M, class T>
using explain_result = decltype(std::string(std::declval<const M&>().explain(std::declval<const T&>())));

template <class M, class T>
std::string explain_of(const M& matcher, const T& value) {
  if constexpr (check::detail::is_detected<explain_result, M, T>) {
    return std::string(matcher.explain(value));
  } else {
    static_cast<void>(matcher);
    static_cast<void>(value);
    return {};
  }
}

// A matcher as one item of a list: an expected value shows alone ("5"),
// anything else by its description.
template <class M>
std::string item_text(const M& matcher) {
  return matcher.describe();
}
template <class V>
std::string item_text(const Equals<V>& matcher) {
  return check::to_text(matcher.expected_value());
}

// Descriptions made of parts joined by "and"/"or" are bracketed inside
// another description.
template <class M>
inline constexpr bool is_compound = false;

template <class M>
std::string operand_text(const M& matcher) {
  if constexpr (is_compound<M>) {
    return "(" + matcher.describe() + ")";
  } else {
    return matcher.describe();
  }
}

template <class... M>
std::string joined(const Slots<M...>& parts, std::string_view separator) {
  std::string out;
  parts.all([&](std::size_t index, const auto& part) {
    if (index > 0) out += separator;
    out += operand_text(part);
    return true;
  });
  return out;
}

}  // namespace detail

template <class M>
class Not {
 public:
  explicit Not(M inner) : inner_(static_cast<M&&>(inner)) {}

  template <class T, std::enable_if_t<MatcherFor<M, T>, int> = 0>
  bool match(const T& value) const {
    return !inner_.match(value);
  }
  std::string describe() const { return "not " + detail::operand_text(inner_); }

 private:
  M inner_;
};

template <class... M>
class AllOf {
 public:
  explicit AllOf(M... parts) : parts_{{static_cast<M&&>(parts)}...} {}

  template <class T, std::enable_if_t<(MatcherFor<M, T> && ...), int> = 0>
  bool match(const T& value) const {
    return parts_.all([&](std::size_t, const auto& part) { return static_cast<bool>(part.match(value)); });
  }
  std::string describe() const { return detail::joined(parts_, " and "); }
  // Why the first part that fails does, or which it is.
  template <class T>
  std::string explain(const T& value) const {
    std::string out;
    parts_.all([&](std::size_t, const auto& part) {
      if (part.match(value)) return true;
      out = detail::explain_of(part, value);
      if (out.empty()) out = "not " + detail::operand_text(part);
      return false;
    });
    return out;
  }

 private:
  detail::Slots<M...> parts_;
};

template <class... M>
class AnyOf {
 public:
  explicit AnyOf(M... parts) : parts_{{static_cast<M&&>(parts)}...} {}

  template <class T, std::enable_if_t<(MatcherFor<M, T> && ...), int> = 0>
  bool match(const T& value) const {
    return !parts_.all([&](std::size_t, const auto& part) { return !part.match(value); });
  }
  std::string describe() const { return detail::joined(parts_, " or "); }

 private:
  detail::Slots<M...> parts_;
};

namespace detail {
template <class... M>
inline constexpr bool is_compound<AllOf<M...>> = true;
template <class... M>
inline constexpr bool is_compound<AnyOf<M...>> = true;
}  // namespace detail

enum class Order { less, less_equal, greater, greater_equal };

// lt, le, gt, ge: the value against a bound, as `value OP bound` in C++
// (like the checks), and strings as text.
template <Order O, class V>
class Compares {
 public:
  explicit Compares(V bound) : bound_(static_cast<V&&>(bound)) {}

  template <class T, std::enable_if_t<detail::Ordered<T, V>, int> = 0>
  bool match(const T& value) const {
    if constexpr (detail::StringLike<T> && detail::StringLike<V>) {
      return holds(detail::text_of(value), detail::text_of(bound_));
    } else {
      return holds(value, bound_);
    }
  }
  std::string describe() const {
    constexpr const char* kWords[] = {"less than ", "less than or equal to ", "greater than ",
                                      "greater than or equal to "};
    return kWords[static_cast<std::size_t>(O)] + check::to_text(bound_);
  }
  template <class T>
  std::string explain(const T& value) const {
    if constexpr (detail::StringLike<T> && detail::StringLike<V>) {
      return {};
    } else {
      return detail::conversion_reason(value, bound_);
    }
  }

 private:
  template <class A, class B>
  static bool holds(const A& a, const B& b) {
    if constexpr (O == Order::less) return check::detail::less(a, b);
    if constexpr (O == Order::less_equal) return check::detail::less_equal(a, b);
    if constexpr (O == Order::greater) return check::detail::greater(a, b);
    if constexpr (O == Order::greater_equal) return check::detail::greater_equal(a, b);
  }

  V bound_;
};

template <class X>
Equals<std::decay_t<X>> equals(X&& expected) {
  return Equals<std::decay_t<X>>(static_cast<X&&>(expected));
}

template <class X>
Not<detail::matcher_t<X>> not_(X&& inner) {
  return Not<detail::matcher_t<X>>(detail::as_matcher(static_cast<X&&>(inner)));
}

template <class X, class... Xs>
AllOf<detail::matcher_t<X>, detail::matcher_t<Xs>...> all_of(X&& first, Xs&&... rest) {
  return AllOf<detail::matcher_t<X>, detail::matcher_t<Xs>...>(detail::as_matcher(static_cast<X&&>(first)),
                                                               detail::as_matcher(static_cast<Xs&&>(rest))...);
}

template <class X, class... Xs>
AnyOf<detail::matcher_t<X>, detail::matcher_t<Xs>...> any_of(X&& first, Xs&&... rest) {
  return AnyOf<detail::matcher_t<X>, detail::matcher_t<Xs>...>(detail::as_matcher(static_cast<X&&>(first)),
                                                               detail::as_matcher(static_cast<Xs&&>(rest))...);
}

template <class X>
Compares<Order::less, std::decay_t<X>> lt(X&& bound) {
  return Compares<Order::less, std::decay_t<X>>(static_cast<X&&>(bound));
}
template <class X>
Compares<Order::less_equal, std::decay_t<X>> le(X&& bound) {
  return Compares<Order::less_equal, std::decay_t<X>>(static_cast<X&&>(bound));
}
template <class X>
Compares<Order::greater, std::decay_t<X>> gt(X&& bound) {
  return Compares<Order::greater, std::decay_t<X>>(static_cast<X&&>(bound));
}
template <class X>
Compares<Order::greater_equal, std::decay_t<X>> ge(X&& bound) {
  return Compares<Order::greater_equal, std::decay_t<X>>(static_cast<X&&>(bound));
}

}  // namespace harness::matchers
