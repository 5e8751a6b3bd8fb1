// The Catch2 assertions: taking the expression apart so a failure shows its
// values, the exception checks, CHECK_THAT, and the messages (INFO,
// CAPTURE, UNSCOPED_INFO, WARN, FAIL, SUCCEED, SKIP). Each assertion
// reports through report.hpp: CHECK records and goes on, REQUIRE records
// and ends this pass of the body.
#pragma once

#include <exception>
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

// `lhs OP rhs`, holding both operands for the failure's text.
template <class L, class R>
struct BinaryExpr {
  const L& lhs;
  const char* op;
  const R& rhs;
  bool value;

  bool result() const { return value; }
  std::string text() const { return Catch::Detail::stringify(lhs) + op + Catch::Detail::stringify(rhs); }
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
inline bool& last_assertion_passed() {
  static thread_local bool passed = true;  // Owner: the thread itself; no lock.
  return passed;
}

template <class Expr>
void check_expr(const AssertionSite& site, const Expr& expr) {
  const bool passed = expr.result() != ((site.flags & kNegated) != 0);
  last_assertion_passed() = passed;
  if (passed) {
    assertion_passed();
    return;
  }
  // A bool shows nothing that the expression does not.
  if constexpr (std::is_same_v<Expr, ExprLhs<bool>>) {
    assertion_failed(site, {});
  } else {
    assertion_failed(site, "with: " + expr.text());
  }
}

// An assertion whose outcome is a failure's detail, empty when it passed.
inline void check_detail(const AssertionSite& site, const std::string& detail) {
  last_assertion_passed() = detail.empty();
  if (detail.empty()) {
    assertion_passed();
  } else {
    assertion_failed(site, detail);
  }
}

// An exception escaped the expression (call inside a catch block).
inline void assertion_threw(const AssertionSite& site) {
  last_assertion_passed() = false;
  expression_threw(site);
}

template <class Arg, class Matcher>
std::string matcher_detail(const Arg& arg, const Matcher& matcher) {
  if (matcher.match(arg)) return {};
  return "with: " + Catch::Detail::stringify(arg) + " " + matcher.toString();
}

template <class Arg, class Matcher>
void check_that(const AssertionSite& site, const Arg& arg, const Matcher& matcher) {
  static_assert(is_matcher<Matcher>, "CHECK_THAT needs a Catch2 matcher");
  check_detail(site, matcher_detail(arg, matcher));
}

// THROWS_WITH: the exception's text equals a string, or a matcher matches it.
template <class Expected>
std::string message_detail(const std::string& text, const Expected& expected) {
  if constexpr (is_matcher<Expected>) {
    if (expected.match(text)) return {};
    return "with: " + Catch::Detail::stringify(text) + " " + expected.toString();
  } else {
    const std::string_view wanted(expected);
    if (text == wanted) return {};
    return "with: " + Catch::Detail::stringify(text) + " equals: " + Catch::Detail::stringify(std::string(wanted));
  }
}

inline constexpr const char* kNothingThrown = "no exception was thrown where one was expected";

// CAPTURE(a, b): a note "a := <value>" for each, living to the scope's end.
class Capture {
 public:
  template <class... Values>
  explicit Capture(std::string_view names, const Values&... values) {
    std::vector<std::string> split = split_names(names);
    std::size_t i = 0;
    (add(i < split.size() ? split[i++] : std::string("?"), values), ...);
  }

 private:
  static std::vector<std::string> split_names(std::string_view names) {
    std::vector<std::string> out;
    int depth = 0;
    std::string current;
    char quote = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const char c = names[i];
      if (quote != 0) {
        if (c == '\\' && i + 1 < names.size()) current += names[i++];
        else if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(' || c == '[' || c == '{') {  // not <>: `a < b` is no bracket
        ++depth;
      } else if (c == ')' || c == ']' || c == '}') {
        --depth;
      } else if (c == ',' && depth <= 0) {
        out.push_back(trimmed(current));
        current.clear();
        continue;
      }
      current += c;
    }
    out.push_back(trimmed(current));
    return out;
  }
  static std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  template <class T>
  void add(const std::string& name, const T& value) {
    notes_.push_back(std::make_unique<check::detail::Note>(name + " := " + Catch::Detail::stringify(value)));
  }

  std::vector<std::unique_ptr<check::detail::Note>> notes_;
};

// WARN: a message in the test's output that fails nothing.
inline void warn(const support::SourcePlace& where, const std::string& message) {
  std::string text = where.file_name();
  text += ':' + std::to_string(where.line()) + ": warning: " + message + "\n";
  std::fputs(text.c_str(), stderr);
}

// FAIL and FAIL_CHECK: a failure with the message as its text.
inline void explicit_failure(const support::SourcePlace& where, const char* macro, const std::string& message,
                             unsigned flags) {
  last_assertion_passed() = false;
  std::string text = macro;
  if (!message.empty()) text += ": " + message;
  for (const std::string& note : take_unscoped()) text += "\n  note: " + note;
  record_failure(where, text, flags);
}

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

#define HARNESS_C2_THROWS_(MACRO, FLAGS, ...)                                           \
  do {                                                                                  \
    HARNESS_C2_SITE_(MACRO, #__VA_ARGS__, FLAGS);                                       \
    std::string harness_c2_detail = ::harness::catch2_layer::kNothingThrown;            \
    try {                                                                               \
      static_cast<void>(__VA_ARGS__);                                                   \
    } catch (...) {                                                                     \
      static_cast<void>(::harness::catch2_layer::current_exception_text());             \
      harness_c2_detail.clear();                                                        \
    }                                                                                   \
    ::harness::catch2_layer::check_detail(harness_c2_site, harness_c2_detail);          \
  } while (false)

#define HARNESS_C2_THROWS_AS_(MACRO, FLAGS, EXPR, TYPE)                                 \
  do {                                                                                  \
    HARNESS_C2_SITE_(MACRO, #EXPR ", " #TYPE, FLAGS);                                   \
    std::string harness_c2_detail = ::harness::catch2_layer::kNothingThrown;            \
    try {                                                                               \
      static_cast<void>(EXPR);                                                          \
    } catch (const TYPE&) {                                                             \
      harness_c2_detail.clear();                                                        \
    } catch (...) {                                                                     \
      harness_c2_detail = ::harness::catch2_layer::unexpected_exception();              \
    }                                                                                   \
    ::harness::catch2_layer::check_detail(harness_c2_site, harness_c2_detail);          \
  } while (false)

#define HARNESS_C2_THROWS_WITH_(MACRO, FLAGS, EXPR, ...)                                                     \
  do {                                                                                                       \
    HARNESS_C2_SITE_(MACRO, #EXPR ", " #__VA_ARGS__, FLAGS);                                                 \
    std::string harness_c2_detail = ::harness::catch2_layer::kNothingThrown;                                 \
    try {                                                                                                    \
      static_cast<void>(EXPR);                                                                               \
    } catch (...) {                                                                                          \
      harness_c2_detail = ::harness::catch2_layer::message_detail(                                           \
          ::harness::catch2_layer::current_exception_text().text, __VA_ARGS__);                              \
    }                                                                                                        \
    ::harness::catch2_layer::check_detail(harness_c2_site, harness_c2_detail);                               \
  } while (false)

#define HARNESS_C2_THROWS_MATCHES_(MACRO, FLAGS, EXPR, TYPE, ...)                                            \
  do {                                                                                                       \
    HARNESS_C2_SITE_(MACRO, #EXPR ", " #TYPE ", " #__VA_ARGS__, FLAGS);                                      \
    std::string harness_c2_detail = ::harness::catch2_layer::kNothingThrown;                                 \
    try {                                                                                                    \
      static_cast<void>(EXPR);                                                                               \
    } catch (const TYPE& harness_c2_error) {                                                                 \
      harness_c2_detail = ::harness::catch2_layer::matcher_detail(harness_c2_error, __VA_ARGS__);            \
    } catch (...) {                                                                                          \
      harness_c2_detail = ::harness::catch2_layer::unexpected_exception();                                   \
    }                                                                                                        \
    ::harness::catch2_layer::check_detail(harness_c2_site, harness_c2_detail);                               \
  } while (false)

#define HARNESS_C2_NOTHROW_(MACRO, FLAGS, ...)                                          \
  do {                                                                                  \
    HARNESS_C2_SITE_(MACRO, #__VA_ARGS__, FLAGS);                                       \
    std::string harness_c2_detail;                                                      \
    try {                                                                               \
      static_cast<void>(__VA_ARGS__);                                                   \
    } catch (...) {                                                                     \
      harness_c2_detail = ::harness::catch2_layer::unexpected_exception();              \
    }                                                                                   \
    ::harness::catch2_layer::check_detail(harness_c2_site, harness_c2_detail);          \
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
#define HARNESS_C2_UNSCOPED_INFO(...) \
  ::harness::catch2_layer::thread_run().unscoped.push_back(HARNESS_C2_MESSAGE(__VA_ARGS__))
#define HARNESS_C2_WARN(...) ::harness::catch2_layer::warn(HARNESS_C2_PLACE_, HARNESS_C2_MESSAGE(__VA_ARGS__))
#define HARNESS_C2_FAIL(...)                                                                     \
  ::harness::catch2_layer::explicit_failure(HARNESS_C2_PLACE_, "FAIL", HARNESS_C2_MESSAGE(__VA_ARGS__), \
                                            ::harness::catch2_layer::kFatal)
#define HARNESS_C2_FAIL_CHECK(...)                                                                     \
  ::harness::catch2_layer::explicit_failure(HARNESS_C2_PLACE_, "FAIL_CHECK", HARNESS_C2_MESSAGE(__VA_ARGS__), \
                                            ::harness::catch2_layer::kContinue)
#define HARNESS_C2_SUCCEED(...)                                   \
  do {                                                            \
    static_cast<void>(HARNESS_C2_MESSAGE(__VA_ARGS__));           \
    ::harness::catch2_layer::last_assertion_passed() = true;      \
    ::harness::catch2_layer::assertion_passed();                  \
  } while (false)
#define HARNESS_C2_SKIP(...) ::harness::check::detail::skip_now(HARNESS_C2_PLACE_, HARNESS_C2_MESSAGE(__VA_ARGS__))
#define HARNESS_C2_STATIC_CHECK(...)          \
  do {                                        \
    static_assert(__VA_ARGS__, #__VA_ARGS__); \
    HARNESS_C2_SUCCEED(#__VA_ARGS__);         \
  } while (false)
