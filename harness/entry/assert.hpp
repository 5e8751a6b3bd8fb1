// Assertions for test bodies: a failed assertion panics with a message that
// names the expression and, for comparisons, both values.
#pragma once

#include <concepts>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "harness/platform/panic.hpp"

namespace harness::entry::detail {

template <class T>
concept Streamable = requires(std::ostream& os, const T& value) { os << value; };

// The value as text for a failure message.
template <class T>
std::string show(const T& value) {
  if constexpr (std::same_as<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::convertible_to<const T&, std::string_view>) {
    // A null C string would crash the string_view constructor.
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) return "nullptr";
    }
    std::string text = "\"";
    text += std::string_view(value);
    return text + "\"";
  } else if constexpr (Streamable<T>) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else {
    return "<value>";
  }
}

template <class A, class B>
[[noreturn]] void comparison_failed(std::string_view op, std::string_view left_expr, std::string_view right_expr,
                                    const A& left, const B& right, std::source_location where) {
  platform::panic("assertion failed: " + std::string(left_expr) + " " + std::string(op) + " " +
                      std::string(right_expr) + "\n  left: " + show(left) + "\n right: " + show(right),
                  where);
}

}  // namespace harness::entry::detail

#define HARNESS_ASSERT(COND)                                                                   \
  do {                                                                                         \
    if (!(COND)) ::harness::platform::panic("assertion failed: " #COND);                       \
  } while (0)

#define HARNESS_ASSERT_CMP_(LEFT, OP, RIGHT)                                                   \
  do {                                                                                         \
    const auto& harness_left_ = (LEFT);                                                        \
    const auto& harness_right_ = (RIGHT);                                                      \
    if (!(harness_left_ OP harness_right_))                                                    \
      ::harness::entry::detail::comparison_failed(#OP, #LEFT, #RIGHT, harness_left_, harness_right_, \
                                                  std::source_location::current());            \
  } while (0)

#define HARNESS_ASSERT_EQ(LEFT, RIGHT) HARNESS_ASSERT_CMP_(LEFT, ==, RIGHT)
#define HARNESS_ASSERT_NE(LEFT, RIGHT) HARNESS_ASSERT_CMP_(LEFT, !=, RIGHT)
#define HARNESS_ASSERT_LT(LEFT, RIGHT) HARNESS_ASSERT_CMP_(LEFT, <, RIGHT)
#define HARNESS_ASSERT_LE(LEFT, RIGHT) HARNESS_ASSERT_CMP_(LEFT, <=, RIGHT)
