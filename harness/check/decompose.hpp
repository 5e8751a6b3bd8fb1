// Taking a check's expression apart: `Decomposer() <= a == b` captures both
// operands, so that a failure shows their values. Only the failure path
// prints anything, message parts included.
#pragma once

#include <string>
#include <type_traits>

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

// How a check keeps an operand. Scalars (numbers, enums, pointers, and so
// bit-fields, to which no reference binds) as copies, which an operator
// takes as it takes the test's own; anything else by reference, with its
// constness, so that an operator or a conversion that is not const applies
// as it does in the test's code.
template <class T>
inline constexpr bool kept_by_value = std::is_scalar_v<std::remove_cv_t<std::remove_reference_t<T>>>;
template <class T>
using Kept = std::conditional_t<kept_by_value<T>, std::remove_cv_t<T>, T&>;

// Numbers and enums (bit-fields among them) are taken by value, the rest
// by reference: an array or a function taken by value would decay, and two
// ways in would then fit it equally well.
template <class T>
inline constexpr bool taken_by_value =
    std::is_arithmetic_v<std::remove_cv_t<std::remove_reference_t<T>>> ||
    std::is_enum_v<std::remove_cv_t<std::remove_reference_t<T>>>;

template <class T>
inline constexpr bool always_false = false;

// The outcome of `left OP right`, holding both operands until the check
// has looked at it (within the same full expression). L and R are the
// operands' types without references, const where they were.
template <class L, class R>
struct Binary {
  Kept<L> left;
  const char* op;
  Kept<R> right;
  bool value;

  // `a < b < c` compares a bool with c, which is seldom what was meant.
#define HARNESS_CHAINED_(OP)                                                                                 \
  template <class T>                                                                                         \
  void operator OP(const T&) const {                                                                         \
    static_assert(always_false<T>, "put a chain of comparisons in parentheses: HARNESS_CHECK((a < b < c))"); \
  }
  HARNESS_CHAINED_(==)
  HARNESS_CHAINED_(!=)
  HARNESS_CHAINED_(<)
  HARNESS_CHAINED_(<=)
  HARNESS_CHAINED_(>)
  HARNESS_CHAINED_(>=)
#undef HARNESS_CHAINED_
};

template <class L, class R>
Binary<const L, const R> make_binary(const L& left, const char* op, const R& right, bool value) {
  return {left, op, right, value};
}

template <class L, class R>
Binary<const L, const R> compare_eq(const L& l, const R& r) { return make_binary(l, " == ", r, equal(l, r)); }
template <class L, class R>
Binary<const L, const R> compare_ne(const L& l, const R& r) { return make_binary(l, " != ", r, not_equal(l, r)); }
template <class L, class R>
Binary<const L, const R> compare_lt(const L& l, const R& r) { return make_binary(l, " < ", r, less(l, r)); }
template <class L, class R>
Binary<const L, const R> compare_le(const L& l, const R& r) { return make_binary(l, " <= ", r, less_equal(l, r)); }
template <class L, class R>
Binary<const L, const R> compare_gt(const L& l, const R& r) { return make_binary(l, " > ", r, greater(l, r)); }
template <class L, class R>
Binary<const L, const R> compare_ge(const L& l, const R& r) { return make_binary(l, " >= ", r, greater_equal(l, r)); }

// Whether the harness itself can compare an L and an R so, each as the
// lvalue the check keeps.
template <class L, class R>
using eq_t = decltype(std::declval<Kept<L>&>() == std::declval<Kept<R>&>());
template <class L, class R>
using ne_t = decltype(std::declval<Kept<L>&>() != std::declval<Kept<R>&>());
template <class L, class R>
using lt_t = decltype(std::declval<Kept<L>&>() < std::declval<Kept<R>&>());
template <class L, class R>
using le_t = decltype(std::declval<Kept<L>&>() <= std::declval<Kept<R>&>());
template <class L, class R>
using gt_t = decltype(std::declval<Kept<L>&>() > std::declval<Kept<R>&>());
template <class L, class R>
using ge_t = decltype(std::declval<Kept<L>&>() >= std::declval<Kept<R>&>());

template <class L, class R>
inline constexpr bool can_eq = is_detected<eq_t, L, R> || AddressAndNumber<L, R>;
template <class L, class R>
inline constexpr bool can_ne = is_detected<ne_t, L, R> || AddressAndNumber<L, R>;
template <class L, class R>
inline constexpr bool can_lt = is_detected<lt_t, L, R>;
template <class L, class R>
inline constexpr bool can_le = is_detected<le_t, L, R>;
template <class L, class R>
inline constexpr bool can_gt = is_detected<gt_t, L, R>;
template <class L, class R>
inline constexpr bool can_ge = is_detected<ge_t, L, R>;
template <class L, class R>
using and_t = decltype(static_cast<bool>(std::declval<Kept<L>&>() & std::declval<Kept<R>&>()));
template <class L, class R>
using or_t = decltype(static_cast<bool>(std::declval<Kept<L>&>() | std::declval<Kept<R>&>()));
template <class L, class R>
using xor_t = decltype(static_cast<bool>(std::declval<Kept<L>&>() ^ std::declval<Kept<R>&>()));
template <class L, class R>
inline constexpr bool can_and = is_detected<and_t, L, R>;
template <class L, class R>
inline constexpr bool can_or = is_detected<or_t, L, R>;
template <class L, class R>
inline constexpr bool can_xor = is_detected<xor_t, L, R>;

// The right operand's two ways in: a copy of a number, or a reference to
// anything else (R then deduced with its reference, which is dropped).
#define HARNESS_OPERATOR_(OP, TEXT, CAN, HOW)                                                             \
  template <class R, std::enable_if_t<!taken_by_value<R> && CAN<L, std::remove_reference_t<R>>, int> = 0> \
  Binary<L, std::remove_reference_t<R>> operator OP(R&& r)&& {                                            \
    return {value, TEXT, r, HOW(value, r)};                                                               \
  }                                                                                                       \
  template <class R, std::enable_if_t<taken_by_value<R> && CAN<L, R>, int> = 0>                           \
  Binary<L, R> operator OP(R r)&& {                                                                       \
    return {value, TEXT, r, HOW(value, r)};                                                               \
  }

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
  operator const std::remove_cv_t<L>&() const { return static_cast<const Operand<L>&>(*this).value; }
};

// The left operand, waiting for an operator; alone, it is the condition.
// L is its type without reference, const where it was.
template <class L>
struct Operand : ActsAsOperand<L> {
  Kept<L> value;

  explicit Operand(L& left) : value(left) {}

  HARNESS_OPERATOR_(==, " == ", can_eq, equal)
  HARNESS_OPERATOR_(!=, " != ", can_ne, not_equal)
  HARNESS_OPERATOR_(<, " < ", can_lt, less)
  HARNESS_OPERATOR_(<=, " <= ", can_le, less_equal)
  HARNESS_OPERATOR_(>, " > ", can_gt, greater)
  HARNESS_OPERATOR_(>=, " >= ", can_ge, greater_equal)
  // Lower than `<=` in C++'s grammar, so `a & b == c` arrives as
  // `a & (b == c)`, as C++ reads it.
  HARNESS_OPERATOR_(&, " & ", can_and, bit_and)
  HARNESS_OPERATOR_(|, " | ", can_or, bit_or)
  HARNESS_OPERATOR_(^, " ^ ", can_xor, bit_xor)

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
  template <class L, std::enable_if_t<!taken_by_value<L>, int> = 0>
  Operand<std::remove_reference_t<L>> operator<=(L&& left) const {
    return Operand<std::remove_reference_t<L>>(left);
  }
  template <class L, std::enable_if_t<taken_by_value<L>, int> = 0>
  Operand<L> operator<=(L left) const {
    return Operand<L>(left);
  }
};

#undef HARNESS_OPERATOR_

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
  // Bitwise operators convert too, but compare nothing.
  const std::string_view op = binary.op;
  if (op != " & " && op != " | " && op != " ^ ") append_conversion_notes(out, binary.left, binary.right);
  return out;
}
template <class T>
std::string values_of(const T&) {
  return {};
}
template <class L>
std::string values_of(const Operand<L>& operand) {
  // A bool shows nothing that the expression does not.
  if constexpr (std::is_same_v<std::remove_cv_t<L>, bool>) {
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
