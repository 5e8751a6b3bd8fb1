// The Catch2 assertions: taking the expression apart so a failure shows its
// values, the exception checks, CHECK_THAT, and the messages (INFO,
// CAPTURE, UNSCOPED_INFO, WARN, FAIL, SUCCEED, SKIP). Each assertion
// reports through report.hpp: CHECK records and goes on, REQUIRE records
// and ends this pass of the body.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "harness/catch2_layer/matchers.hpp"
#include "harness/catch2_layer/report.hpp"
#include "harness/catch2_layer/stringify.hpp"
#include "harness/check/checks.hpp"
#include "harness/check/compare.hpp"
#include "harness/check/context.hpp"
#include "harness/check/skip.hpp"

namespace harness::catch2_layer {

template <class T>
inline constexpr bool always_false = false;

// "lhs OP rhs" from the operands' texts.
std::string binary_text(const std::string& lhs, const char* op, const std::string& rhs);

// `lhs OP rhs`, holding both operands for the failure's text.
template <class L, class R>
struct BinaryExpr {
  const L& lhs;
  const char* op;
  const R& rhs;
  bool value;

  bool result() const { return value; }
  std::string text() const { return binary_text(Catch::Detail::stringify(lhs), op, Catch::Detail::stringify(rhs)); }
};

// The left operand, waiting for an operator; alone, it is the condition.
template <class L>
struct ExprLhs {
  const L& lhs;

  template <class R>
  BinaryExpr<L, R> operator==(const R& rhs) && {
    return {lhs, " == ", rhs, check::detail::equal(lhs, rhs)};
  }
  template <class R>
  BinaryExpr<L, R> operator!=(const R& rhs) && {
    return {lhs, " != ", rhs, check::detail::not_equal(lhs, rhs)};
  }
  template <class R>
  BinaryExpr<L, R> operator<(const R& rhs) && {
    return {lhs, " < ", rhs, check::detail::less(lhs, rhs)};
  }
  template <class R>
  BinaryExpr<L, R> operator<=(const R& rhs) && {
    return {lhs, " <= ", rhs, check::detail::less_equal(lhs, rhs)};
  }
  template <class R>
  BinaryExpr<L, R> operator>(const R& rhs) && {
    return {lhs, " > ", rhs, check::detail::greater(lhs, rhs)};
  }
  template <class R>
  BinaryExpr<L, R> operator>=(const R& rhs) && {
    return {lhs, " >= ", rhs, check::detail::greater_equal(lhs, rhs)};
  }
  template <class R>
  BinaryExpr<L, R> operator&(const R& rhs) && {
    return {lhs, " & ", rhs, check::detail::bit_and(lhs, rhs)};
  }
  template <class R>
  BinaryExpr<L, R> operator|(const R& rhs) && {
    return {lhs, " | ", rhs, check::detail::bit_or(lhs, rhs)};
  }
  template <class R>
  BinaryExpr<L, R> operator^(const R& rhs) && {
    return {lhs, " ^ ", rhs, check::detail::bit_xor(lhs, rhs)};
  }
  template <class R>
  void operator&&(const R&) && {
    static_assert(always_false<R>, "operator&& is not supported inside assertions: wrap the expression in parentheses");
  }
  template <class R>
  void operator||(const R&) && {
    static_assert(always_false<R>, "operator|| is not supported inside assertions: wrap the expression in parentheses");
  }

  bool result() const { return static_cast<bool>(lhs); }
  std::string text() const { return Catch::Detail::stringify(lhs); }
};

struct Decomposer {
  template <class L>
  ExprLhs<L> operator<=(const L& lhs) const {
    return {lhs};
  }
};

// The result of the thread's last assertion, for CHECKED_IF and CHECKED_ELSE.
bool& last_assertion_passed();

// Whether an assertion whose expression gave `value` passed (kNegated
// turns it round); notes the result and drops the unscoped notes of a pass.
bool assertion_result(const AssertionSite& site, bool value);
// A failed boolean expression, which shows nothing more than its text.
void condition_failed(const AssertionSite& site);
// A failed expression whose values read `text` ("1 == 2").
void expression_failed(const AssertionSite& site, const std::string& text);

template <class Expr>
void check_expr(const AssertionSite& site, const Expr& expr) {
  if (assertion_result(site, expr.result())) return;
  // A bool shows nothing that the expression does not.
  if constexpr (std::is_same_v<Expr, ExprLhs<bool>>) {
    condition_failed(site);
  } else {
    expression_failed(site, expr.text());
  }
}

// An assertion whose outcome is a failure's detail, empty when it passed.
void check_detail(const AssertionSite& site, const std::string& detail);

// An exception escaped the expression (call inside a catch block).
void assertion_threw(const AssertionSite& site);

// "with: <value> <description>": a matcher's failure.
std::string matcher_failure(const std::string& value, const std::string& description);

template <class Arg, class Matcher>
std::string matcher_detail(const Arg& arg, const Matcher& matcher) {
  if (matcher.match(arg)) return {};
  return matcher_failure(Catch::Detail::stringify(arg), matcher.toString());
}

template <class Arg, class Matcher>
void check_that(const AssertionSite& site, const Arg& arg, const Matcher& matcher) {
  static_assert(is_matcher<Matcher>, "CHECK_THAT needs a Catch2 matcher");
  if (assertion_result(site, matcher.match(arg))) return;
  assertion_failed(site, matcher_failure(Catch::Detail::stringify(arg), matcher.toString()));
}

// THROWS_WITH: the exception's text equals a string, or a matcher matches it.
std::string message_detail(const std::string& text, std::string_view expected);
template <class Expected, std::enable_if_t<is_matcher<Expected>, int> = 0>
std::string message_detail(const std::string& text, const Expected& expected) {
  return matcher_detail(text, expected);
}

// What an exception check saw, decided in its catch blocks and reported
// after them. It starts as "nothing thrown": a failure for the THROWS
// forms, a pass for NOTHROW.
class ThrowCheck {
 public:
  explicit ThrowCheck(bool throw_expected);
  ~ThrowCheck();
  ThrowCheck(const ThrowCheck&) = delete;
  ThrowCheck& operator=(const ThrowCheck&) = delete;

  // The exception in flight is the one wanted (call inside a catch block;
  // the layer's and the harness's own exceptions are thrown on).
  void caught();
  // The exception in flight is not the one wanted.
  void unexpected();
  // The exception in flight must have the text `expected`, or match it.
  void message(std::string_view expected);
  template <class Matcher, std::enable_if_t<is_matcher<Matcher>, int> = 0>
  void message(const Matcher& matcher) {
    detail_ = message_detail(current_exception_text().text, matcher);
  }
  // The failure's detail as decided by the caller (empty: passed).
  void set(std::string detail);
  void report(const AssertionSite& site) const;

 private:
  std::string detail_;
};

// CAPTURE(a, b): a note "a := <value>" for each, living to the scope's end.
class Capture {
 public:
  template <class... Values>
  explicit Capture(std::string_view names, const Values&... values) {
    if constexpr (sizeof...(Values) > 0) {
      const std::string texts[] = {Catch::Detail::stringify(values)...};
      add(names, texts, sizeof...(Values));
    }
  }
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

 private:
  // Splits `names` at its top-level commas and notes each with its text.
  void add(std::string_view names, const std::string* texts, std::size_t count);

  std::vector<std::unique_ptr<check::detail::Note>> notes_;
};

// WARN: a message in the test's output that fails nothing.
void warn(const support::SourcePlace& where, const std::string& message);

// FAIL and FAIL_CHECK: a failure with the message as its text.
void explicit_failure(const support::SourcePlace& where, const char* macro, const std::string& message,
                      unsigned flags);

// SUCCEED: a passed assertion.
void explicit_success();

}  // namespace harness::catch2_layer

#define HARNESS_C2_PLACE_ ::harness::support::SourcePlace::current()
#define HARNESS_C2_SITE_(MACRO, TEXT, FLAGS) \
  const ::harness::catch2_layer::AssertionSite harness_c2_site { MACRO, TEXT, HARNESS_C2_PLACE_, FLAGS }

#define HARNESS_C2_TEST_(MACRO, FLAGS, ...)                                                                  \
  do {                                                                                                       \
    HARNESS_C2_SITE_(MACRO, #__VA_ARGS__, FLAGS);                                                            \
    try {                                                                                                    \
      HARNESS_SUPPRESS_PARENTHESES_                                                                          \
      ::harness::catch2_layer::check_expr(harness_c2_site, ::harness::catch2_layer::Decomposer() <= __VA_ARGS__); \
      HARNESS_RESTORE_PARENTHESES_                                                                           \
    } catch (...) {                                                                                          \
      ::harness::catch2_layer::assertion_threw(harness_c2_site);                                             \
    }                                                                                                        \
  } while (false)

#define HARNESS_C2_THROWS_(MACRO, FLAGS, ...)                                          \
  do {                                                                                 \
    HARNESS_C2_SITE_(MACRO, #__VA_ARGS__, FLAGS);                                      \
    ::harness::catch2_layer::ThrowCheck harness_c2_check{true};                        \
    try {                                                                              \
      static_cast<void>(__VA_ARGS__);                                                  \
    } catch (...) {                                                                    \
      harness_c2_check.caught();                                                       \
    }                                                                                  \
    harness_c2_check.report(harness_c2_site);                                          \
  } while (false)

#define HARNESS_C2_THROWS_AS_(MACRO, FLAGS, EXPR, TYPE)                                \
  do {                                                                                 \
    HARNESS_C2_SITE_(MACRO, #EXPR ", " #TYPE, FLAGS);                                  \
    ::harness::catch2_layer::ThrowCheck harness_c2_check{true};                        \
    try {                                                                              \
      static_cast<void>(EXPR);                                                         \
    } catch (const TYPE&) {                                                            \
      harness_c2_check.set({});                                                        \
    } catch (...) {                                                                    \
      harness_c2_check.unexpected();                                                   \
    }                                                                                  \
    harness_c2_check.report(harness_c2_site);                                          \
  } while (false)

#define HARNESS_C2_THROWS_WITH_(MACRO, FLAGS, EXPR, ...)                               \
  do {                                                                                 \
    HARNESS_C2_SITE_(MACRO, #EXPR ", " #__VA_ARGS__, FLAGS);                           \
    ::harness::catch2_layer::ThrowCheck harness_c2_check{true};                        \
    try {                                                                              \
      static_cast<void>(EXPR);                                                         \
    } catch (...) {                                                                    \
      harness_c2_check.message(__VA_ARGS__);                                           \
    }                                                                                  \
    harness_c2_check.report(harness_c2_site);                                          \
  } while (false)

#define HARNESS_C2_THROWS_MATCHES_(MACRO, FLAGS, EXPR, TYPE, ...)                                 \
  do {                                                                                            \
    HARNESS_C2_SITE_(MACRO, #EXPR ", " #TYPE ", " #__VA_ARGS__, FLAGS);                           \
    ::harness::catch2_layer::ThrowCheck harness_c2_check{true};                                   \
    try {                                                                                         \
      static_cast<void>(EXPR);                                                                    \
    } catch (const TYPE& harness_c2_error) {                                                      \
      harness_c2_check.set(::harness::catch2_layer::matcher_detail(harness_c2_error, __VA_ARGS__)); \
    } catch (...) {                                                                               \
      harness_c2_check.unexpected();                                                              \
    }                                                                                             \
    harness_c2_check.report(harness_c2_site);                                                     \
  } while (false)

#define HARNESS_C2_NOTHROW_(MACRO, FLAGS, ...)                                         \
  do {                                                                                 \
    HARNESS_C2_SITE_(MACRO, #__VA_ARGS__, FLAGS);                                      \
    ::harness::catch2_layer::ThrowCheck harness_c2_check{false};                       \
    try {                                                                              \
      static_cast<void>(__VA_ARGS__);                                                  \
    } catch (...) {                                                                    \
      harness_c2_check.unexpected();                                                   \
    }                                                                                  \
    harness_c2_check.report(harness_c2_site);                                          \
  } while (false)

#define HARNESS_C2_THAT_(MACRO, FLAGS, ARG, ...)                                        \
  do {                                                                                  \
    HARNESS_C2_SITE_(MACRO, #ARG ", " #__VA_ARGS__, FLAGS);                             \
    try {                                                                               \
      ::harness::catch2_layer::check_that(harness_c2_site, ARG, __VA_ARGS__);           \
    } catch (...) {                                                                     \
      ::harness::catch2_layer::assertion_threw(harness_c2_site);                        \
    }                                                                                   \
  } while (false)

#define HARNESS_C2_INFO_(ID, ...) const ::harness::check::detail::Note ID{HARNESS_C2_MESSAGE(__VA_ARGS__)}
#define HARNESS_C2_INFO(...) HARNESS_C2_INFO_(HARNESS_C2_ID(harness_c2_info_), __VA_ARGS__)
#define HARNESS_C2_CAPTURE(...) \
  const ::harness::catch2_layer::Capture HARNESS_C2_ID(harness_c2_capture_){#__VA_ARGS__, __VA_ARGS__}
#define HARNESS_C2_UNSCOPED_INFO(...) ::harness::catch2_layer::add_unscoped(HARNESS_C2_MESSAGE(__VA_ARGS__))
#define HARNESS_C2_WARN(...) ::harness::catch2_layer::warn(HARNESS_C2_PLACE_, HARNESS_C2_MESSAGE(__VA_ARGS__))
#define HARNESS_C2_FAIL(...)                                                                     \
  ::harness::catch2_layer::explicit_failure(HARNESS_C2_PLACE_, "FAIL", HARNESS_C2_MESSAGE(__VA_ARGS__), \
                                            ::harness::catch2_layer::kFatal)
#define HARNESS_C2_FAIL_CHECK(...)                                                                     \
  ::harness::catch2_layer::explicit_failure(HARNESS_C2_PLACE_, "FAIL_CHECK", HARNESS_C2_MESSAGE(__VA_ARGS__), \
                                            ::harness::catch2_layer::kContinue)
#define HARNESS_C2_SUCCEED(...)                         \
  do {                                                  \
    static_cast<void>(HARNESS_C2_MESSAGE(__VA_ARGS__)); \
    ::harness::catch2_layer::explicit_success();        \
  } while (false)
#define HARNESS_C2_SKIP(...) ::harness::check::detail::skip_now(HARNESS_C2_PLACE_, HARNESS_C2_MESSAGE(__VA_ARGS__))
#define HARNESS_C2_STATIC_CHECK(...)          \
  do {                                        \
    static_assert(__VA_ARGS__, #__VA_ARGS__); \
    HARNESS_C2_SUCCEED(#__VA_ARGS__);         \
  } while (false)
