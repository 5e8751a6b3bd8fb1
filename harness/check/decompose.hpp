// Taking a check's expression apart: `Decomposer() <= a == b` captures both
// operands, so that a failure shows their values. Only the failure path
// prints anything, message parts included.
#pragma once

#include <string>

#include "harness/check/compare.hpp"
#include "harness/check/message.hpp"
#include "harness/check/printer.hpp"
#include "harness/check/report.hpp"

// Failures are the rare path; C++17 has no attribute to say so.
#if __cplusplus >= 202002L
#define HARNESS_UNLIKELY_ [[unlikely]]
#else
#define HARNESS_UNLIKELY_
#endif

namespace harness::check::detail {

// The outcome of `left OP right`, holding both operands until the check
// has looked at it (within the same full expression).
template <class L, class R>
struct Binary {
  const L& left;
  const char* op;
  const R& right;
  bool value;
};

template <class L, class R>
Binary<L, R> make_binary(const L& left, const char* op, const R& right, bool value) {
  return {left, op, right, value};
}

template <class L, class R>
Binary<L, R> compare_eq(const L& l, const R& r) { return make_binary(l, " == ", r, equal(l, r)); }
template <class L, class R>
Binary<L, R> compare_ne(const L& l, const R& r) { return make_binary(l, " != ", r, not_equal(l, r)); }
template <class L, class R>
Binary<L, R> compare_lt(const L& l, const R& r) { return make_binary(l, " < ", r, less(l, r)); }
template <class L, class R>
Binary<L, R> compare_le(const L& l, const R& r) { return make_binary(l, " <= ", r, less_equal(l, r)); }
template <class L, class R>
Binary<L, R> compare_gt(const L& l, const R& r) { return make_binary(l, " > ", r, greater(l, r)); }
template <class L, class R>
Binary<L, R> compare_ge(const L& l, const R& r) { return make_binary(l, " >= ", r, greater_equal(l, r)); }

template <class T>
inline constexpr bool always_false = false;

// Whether the harness itself can compare an L and an R so.
template <class L, class R>
using eq_t = decltype(std::declval<const L&>() == std::declval<const R&>());
template <class L, class R>
using ne_t = decltype(std::declval<const L&>() != std::declval<const R&>());
template <class L, class R>
using lt_t = decltype(std::declval<const L&>() < std::declval<const R&>());
template <class L, class R>
using le_t = decltype(std::declval<const L&>() <= std::declval<const R&>());
template <class L, class R>
using gt_t = decltype(std::declval<const L&>() > std::declval<const R&>());
template <class L, class R>
using ge_t = decltype(std::declval<const L&>() >= std::declval<const R&>());

#define HARNESS_IF_SEEN_(OP, R) std::enable_if_t<is_detected<OP, L, R>, int> = 0

template <class L>
struct Operand;

// An operator the harness cannot see (one declared at global scope, after
// the harness's headers, for a type of another namespace) still applies in
// the test's own code, to the operand itself: the check then has the
// expression's value, without its operands' text. Only for class types
// that do not become bool by themselves: an operand that converted to a
// number or to bool would make the standard library's relational templates
// (std::optional's `U <= optional<T>`) take `Decomposer() <= x` over ours.
template <class L, bool = std::is_class_v<L> && !std::is_convertible_v<const L&, bool>>
struct ActsAsOperand {};
template <class L>
struct ActsAsOperand<L, true> {
  operator const L&() const { return static_cast<const Operand<L>&>(*this).value; }
};

// The left operand, waiting for an operator; alone, it is the condition.
template <class L>
struct Operand : ActsAsOperand<L> {
  const L& value;

  explicit Operand(const L& left) : value(left) {}

  template <class R, HARNESS_IF_SEEN_(eq_t, R)>
  Binary<L, R> operator==(const R& r) && { return compare_eq(value, r); }
  template <class R, HARNESS_IF_SEEN_(ne_t, R)>
  Binary<L, R> operator!=(const R& r) && { return compare_ne(value, r); }
  template <class R, HARNESS_IF_SEEN_(lt_t, R)>
  Binary<L, R> operator<(const R& r) && { return compare_lt(value, r); }
  template <class R, HARNESS_IF_SEEN_(le_t, R)>
  Binary<L, R> operator<=(const R& r) && { return compare_le(value, r); }
  template <class R, HARNESS_IF_SEEN_(gt_t, R)>
  Binary<L, R> operator>(const R& r) && { return compare_gt(value, r); }
  template <class R, HARNESS_IF_SEEN_(ge_t, R)>
  Binary<L, R> operator>=(const R& r) && { return compare_ge(value, r); }

  // `a && b` and `a || b` would lose short-circuiting: they need parentheses.
  template <class R>
  void operator&&(const R&) && {
    static_assert(always_false<R>, "put && inside parentheses in a check: HARNESS_CHECK((a && b))");
  }
  template <class R>
  void operator||(const R&) && {
    static_assert(always_false<R>, "put || inside parentheses in a check: HARNESS_CHECK((a || b))");
  }
};

struct Decomposer {
  template <class L>
  Operand<L> operator<=(const L& left) const {
    return Operand<L>(left);
  }
};

#undef HARNESS_IF_SEEN_

template <class L, class R>
bool value_of(const Binary<L, R>& binary) {
  return binary.value;
}
// What an operator the harness could not see gave.
template <class T>
bool value_of(const T& value) {
  return static_cast<bool>(value);
}
template <class L>
bool value_of(const Operand<L>& operand) {
  return static_cast<bool>(operand.value);
}

// "with: <left> OP <right>" when strings differ after many equal bytes,
// also where.
void append_string_hint(std::string& out, std::string_view left, std::string_view right);

template <class L, class R>
std::string values_of(const Binary<L, R>& binary) {
  std::string out = "with: ";
  print_value(out, binary.left);
  out += binary.op;
  print_value(out, binary.right);
  if constexpr (StringLike<L> && StringLike<R>) {
    append_string_hint(out, std::string_view(binary.left), std::string_view(binary.right));
  }
  append_conversion_notes(out, binary.left, binary.right);
  return out;
}
template <class T>
std::string values_of(const T&) {
  return {};
}
template <class L>
std::string values_of(const Operand<L>& operand) {
  // A bool shows nothing that the expression does not.
  if constexpr (std::is_same_v<L, bool>) {
    return {};
  } else {
    std::string out = "with: ";
    print_value(out, operand.value);
    return out;
  }
}

// The check itself: passes when the expression's value is `expected`. The
// message parts become text only when it fails.
template <class Expr, class... Parts>
void evaluate(Severity severity, const Site& site, bool expected, const Expr& expr, const Parts&... parts) {
  if (value_of(expr) != expected) HARNESS_UNLIKELY_
    report(severity, site, values_of(expr), message_text(parts...));
}

}  // namespace harness::check::detail
