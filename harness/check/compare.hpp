// The six comparisons a check makes. Each is `a OP b` under C++'s own rules
// (the usual arithmetic conversions, and the operands' own constness), so a
// check passes exactly when its expression would hold in the test's code:
// `npos != -1` is false. The
// sign-compare warning stays quiet here, since the test did not write the
// comparison itself; a failure says when mixed signs changed a value.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace harness::check::detail {

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wsign-compare"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif

// A pointer and an int or a wider integer: the test's `p == NULL` or
// `p != 0` names the null pointer, but a check sees only a number, which it
// compares as an address (0 as the null pointer).
template <class T, class N = std::remove_cv_t<std::remove_reference_t<T>>>
inline constexpr bool NullNumber = std::is_integral_v<N> && sizeof(N) >= sizeof(int) && !std::is_same_v<N, wchar_t> &&
                                   !std::is_same_v<N, char32_t>;
template <class T>
inline constexpr bool IsPointer = std::is_pointer_v<std::remove_cv_t<std::remove_reference_t<T>>>;
template <class A, class B>
inline constexpr bool AddressAndNumber = (IsPointer<A> && NullNumber<B>) || (NullNumber<A> && IsPointer<B>);

template <class P, class N>
P as_address(const N& number) {
  return reinterpret_cast<P>(static_cast<std::intptr_t>(number));
}

template <class A, class B>
constexpr bool equal(A&& a, B&& b) {
  using PA = std::remove_cv_t<std::remove_reference_t<A>>;
  using PB = std::remove_cv_t<std::remove_reference_t<B>>;
  if constexpr (AddressAndNumber<A, B> && std::is_pointer_v<PA>) {
    return a == as_address<PA>(b);
  } else if constexpr (AddressAndNumber<A, B>) {
    return as_address<PB>(a) == b;
  } else {
    return static_cast<bool>(a == b);
  }
}
template <class A, class B>
constexpr bool not_equal(A&& a, B&& b) {
  if constexpr (AddressAndNumber<A, B>) {
    return !equal(a, b);
  } else {
    return static_cast<bool>(a != b);
  }
}
template <class A, class B>
constexpr bool less(A&& a, B&& b) {
  return static_cast<bool>(a < b);
}
template <class A, class B>
constexpr bool less_equal(A&& a, B&& b) {
  return static_cast<bool>(a <= b);
}
template <class A, class B>
constexpr bool greater(A&& a, B&& b) {
  return static_cast<bool>(a > b);
}
template <class A, class B>
constexpr bool greater_equal(A&& a, B&& b) {
  return static_cast<bool>(a >= b);
}

// `a & b`, `a | b`, `a ^ b` as a condition: true when the result is not
// zero.
template <class A, class B>
constexpr bool bit_and(A&& a, B&& b) {
  return static_cast<bool>(a & b);
}
template <class A, class B>
constexpr bool bit_or(A&& a, B&& b) {
  return static_cast<bool>(a | b);
}
template <class A, class B>
constexpr bool bit_xor(A&& a, B&& b) {
  return static_cast<bool>(a ^ b);
}

#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Integers, bool, characters and unscoped enums: what arithmetic promotes
// to an integer type.
template <class T>
inline constexpr bool PromotesToInteger =
    std::is_integral_v<T> || (std::is_enum_v<T> && std::is_convertible_v<T, long long>);

template <class T>
using promoted_t = decltype(+std::declval<const T&>());

// The type both operands are converted to before they are compared.
template <class A, class B>
using compared_as_t = decltype(std::declval<promoted_t<A>>() + std::declval<promoted_t<B>>());

void append_signed(std::string& out, long long value);
void append_unsigned(std::string& out, unsigned long long value);

template <class T>
constexpr const char* unsigned_type_name() {
  if constexpr (std::is_same_v<T, unsigned int>) {
    return "unsigned int";
  } else if constexpr (std::is_same_v<T, unsigned long>) {
    return "unsigned long";
  } else {
    return "unsigned long long";
  }
}

// "\n  note: -1 was compared as 18446744073709551615 (converted to unsigned
// long)" for each negative operand that became unsigned.
template <class A, class B>
void append_conversion_notes(std::string& out, const A& a, const B& b) {
  if constexpr (PromotesToInteger<A> && PromotesToInteger<B>) {
    using Common = compared_as_t<A, B>;
    if constexpr (std::is_unsigned_v<Common>) {
      const auto note = [&out](const auto& operand) {
        using Promoted = promoted_t<std::decay_t<decltype(operand)>>;
        if constexpr (std::is_signed_v<Promoted>) {
          const Promoted value = +operand;
          if (value >= 0) return;
          out += "\n  note: ";
          append_signed(out, static_cast<long long>(value));
          out += " was compared as ";
          append_unsigned(out, static_cast<unsigned long long>(static_cast<Common>(value)));
          out += " (converted to ";
          out += unsigned_type_name<Common>();
          out += ')';
        }
      };
      note(a);
      note(b);
    }
  }
}

}  // namespace harness::check::detail
