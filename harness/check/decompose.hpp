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

// The left operand, waiting for an operator; alone, it is the condition.
template <class L>
struct Operand {
  const L& value;

  template <class R>
  Binary<L, R> operator==(const R& r) && { return compare_eq(value, r); }
  template <class R>
  Binary<L, R> operator!=(const R& r) && { return compare_ne(value, r); }
  template <class R>
  Binary<L, R> operator<(const R& r) && { return compare_lt(value, r); }
  template <class R>
  Binary<L, R> operator<=(const R& r) && { return compare_le(value, r); }
  template <class R>
  Binary<L, R> operator>(const R& r) && { return compare_gt(value, r); }
  template <class R>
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
    return {left};
  }
};

template <class L, class R>
bool value_of(const Binary<L, R>& binary) {
  return binary.value;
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
