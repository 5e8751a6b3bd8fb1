// The original assertions for test bodies: a failed assertion panics with a
// message that names the expression and, for comparisons, both values.
// Comparisons follow C++'s own rules, as the checks' do.
#pragma once

#include "harness/support/source_place.hpp"
#include <string>
#include <string_view>

#include "harness/check/compare.hpp"
#include "harness/check/printer.hpp"
#include "harness/platform/panic_call.hpp"

namespace harness::entry::detail {

// Joins both expressions and both printed values, as in "assertion failed: a == b\n  left: 1\n
// right: 2", adds any conversion notes, then panics at `where` and does not return.
template <class A, class B>
[[noreturn]] void comparison_failed(std::string_view op, std::string_view left_expr, std::string_view right_expr,
                                    const A& left, const B& right, support::SourcePlace where) {
  std::string message = "assertion failed: " + std::string(left_expr) + " " + std::string(op) + " " +
                        std::string(right_expr) + "\n  left: " + check::to_text(left) +
                        "\n right: " + check::to_text(right);
  check::detail::append_conversion_notes(message, left, right);
  platform::panic(message, where);
}

}  // namespace harness::entry::detail

// The message holds only the stringified condition, with no values.
#define HARNESS_ASSERT(COND)                                                                   \
  do {                                                                                         \
    if (!(COND)) ::harness::platform::panic("assertion failed: " #COND);                       \
  } while (0)

// Each operand is bound once to a const reference, so it is evaluated exactly once and the printed
// values are the compared ones. OP is used only as text, HOW names the comparison function in
// check::detail, and do-while(0) makes the macro a single statement.
#define HARNESS_ASSERT_CMP_(LEFT, OP, HOW, RIGHT)                                              \
  do {                                                                                         \
    const auto& harness_left_ = (LEFT);                                                        \
    const auto& harness_right_ = (RIGHT);                                                      \
    if (!::harness::check::detail::HOW(harness_left_, harness_right_))                         \
      ::harness::entry::detail::comparison_failed(#OP, #LEFT, #RIGHT, harness_left_, harness_right_, \
                                                  ::harness::support::SourcePlace::current());            \
  } while (0)

// HARNESS_ASSERT_EQ(x, 2) with x equal to 1 panics, reporting left 1 and right 2.
#define HARNESS_ASSERT_EQ(LEFT, RIGHT) HARNESS_ASSERT_CMP_(LEFT, ==, equal, RIGHT)
#define HARNESS_ASSERT_NE(LEFT, RIGHT) HARNESS_ASSERT_CMP_(LEFT, !=, not_equal, RIGHT)
#define HARNESS_ASSERT_LT(LEFT, RIGHT) HARNESS_ASSERT_CMP_(LEFT, <, less, RIGHT)
#define HARNESS_ASSERT_LE(LEFT, RIGHT) HARNESS_ASSERT_CMP_(LEFT, <=, less_equal, RIGHT)
