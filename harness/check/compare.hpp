// The six comparisons a check makes. Integers of mixed signedness compare
// by value (-1 < 1u holds), without -Wsign-compare in the user's code.
#pragma once

#include <type_traits>

namespace harness::check::detail {

template <class T>
inline constexpr bool is_plain_integer = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class A, class B>
inline constexpr bool mixed_signs =
    is_plain_integer<A> && is_plain_integer<B> && (std::is_signed_v<A> != std::is_signed_v<B>);

template <class A, class B>
constexpr bool equal(const A& a, const B& b) {
  if constexpr (mixed_signs<A, B>) {
    if constexpr (std::is_signed_v<A>) {
      return a >= 0 && static_cast<std::make_unsigned_t<A>>(a) == b;
    } else {
      return b >= 0 && a == static_cast<std::make_unsigned_t<B>>(b);
    }
  } else {
    return static_cast<bool>(a == b);
  }
}

template <class A, class B>
constexpr bool less(const A& a, const B& b) {
  if constexpr (mixed_signs<A, B>) {
    if constexpr (std::is_signed_v<A>) {
      return a < 0 || static_cast<std::make_unsigned_t<A>>(a) < b;
    } else {
      return b >= 0 && a < static_cast<std::make_unsigned_t<B>>(b);
    }
  } else {
    return static_cast<bool>(a < b);
  }
}

template <class A, class B>
constexpr bool not_equal(const A& a, const B& b) {
  if constexpr (mixed_signs<A, B>) {
    return !equal(a, b);
  } else {
    return static_cast<bool>(a != b);
  }
}

template <class A, class B>
constexpr bool greater(const A& a, const B& b) {
  if constexpr (mixed_signs<A, B>) {
    return less(b, a);
  } else {
    return static_cast<bool>(a > b);
  }
}

template <class A, class B>
constexpr bool less_equal(const A& a, const B& b) {
  if constexpr (mixed_signs<A, B>) {
    return !less(b, a);
  } else {
    return static_cast<bool>(a <= b);
  }
}

template <class A, class B>
constexpr bool greater_equal(const A& a, const B& b) {
  if constexpr (mixed_signs<A, B>) {
    return !less(a, b);
  } else {
    return static_cast<bool>(a >= b);
  }
}

}  // namespace harness::check::detail
