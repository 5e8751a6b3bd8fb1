// The check macros. HARNESS_CHECK* failures are recorded and the test fails
// at its end, listing them all; HARNESS_REQUIRE* failures end the test at
// once. Both show the operands' values, take optional message parts, and
// let the harness's own panics through untouched.
#pragma once

#include "harness/support/source_place.hpp"
#include <string>

#include "harness/check/decompose.hpp"
#include "harness/check/macro_args.hpp"
#include "harness/check/message.hpp"
#include "harness/check/report.hpp"

// `-Wparentheses` would flag `Decomposer() <= a == b`, which is the point.
#if defined(__clang__)
#define HARNESS_SUPPRESS_PARENTHESES_ _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wparentheses\"")
#define HARNESS_RESTORE_PARENTHESES_ _Pragma("clang diagnostic pop")
#else
#define HARNESS_SUPPRESS_PARENTHESES_ _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wparentheses\"")
#define HARNESS_RESTORE_PARENTHESES_ _Pragma("GCC diagnostic pop")
#endif

#define HARNESS_SITE_(TEXT) \
  ::harness::check::detail::Site { TEXT, ::harness::support::SourcePlace::current() }

#define HARNESS_DECOMPOSED_(SEVERITY, EXPECTED, MACRO, ...)                                                  \
  do {                                                                                                       \
    HARNESS_SUPPRESS_PARENTHESES_                                                                            \
    ::harness::check::detail::evaluate(::harness::check::detail::Severity::SEVERITY,                         \
                                       HARNESS_SITE_(MACRO "(" #__VA_ARGS__ ")"), EXPECTED,                  \
                                       ::harness::check::detail::Decomposer() <= __VA_ARGS__);               \
    HARNESS_RESTORE_PARENTHESES_                                                                             \
  } while (false)

// The message parts, if any, are evaluated only when the check fails.
#if __cplusplus >= 202002L
#define HARNESS_COMPARED_(SEVERITY, MACRO, HOW, LEFT, RIGHT, ...)                                             \
  ::harness::check::detail::evaluate(                                                                        \
      ::harness::check::detail::Severity::SEVERITY,                                                          \
      HARNESS_SITE_(MACRO "(" #LEFT ", " #RIGHT __VA_OPT__(", " #__VA_ARGS__) ")"), true,                   \
      ::harness::check::detail::HOW(LEFT, RIGHT) __VA_OPT__(, HARNESS_LAZY_MESSAGE(__VA_ARGS__)))
#else
// C++17 has no __VA_OPT__, and its `...` needs an argument: the right
// operand comes within it, and the count of what is there picks the form.
#define HARNESS_COMPARED_(SEVERITY, MACRO, HOW, LEFT, ...) \
  HARNESS_CAT(HARNESS_COMPARED_, HARNESS_ONE_OR_MORE_(__VA_ARGS__))(SEVERITY, MACRO, HOW, LEFT, __VA_ARGS__)
#define HARNESS_COMPARED_1(SEVERITY, MACRO, HOW, LEFT, RIGHT)                                  \
  ::harness::check::detail::evaluate(::harness::check::detail::Severity::SEVERITY,             \
                                     HARNESS_SITE_(MACRO "(" #LEFT ", " #RIGHT ")"), true,     \
                                     ::harness::check::detail::HOW(LEFT, RIGHT))
#define HARNESS_COMPARED_N(SEVERITY, MACRO, HOW, LEFT, RIGHT, ...)                                         \
  ::harness::check::detail::evaluate(::harness::check::detail::Severity::SEVERITY,                         \
                                     HARNESS_SITE_(MACRO "(" #LEFT ", " #RIGHT ", " #__VA_ARGS__ ")"), true, \
                                     ::harness::check::detail::HOW(LEFT, RIGHT), HARNESS_LAZY_MESSAGE(__VA_ARGS__))
#endif

// HARNESS_CHECK(a == b): the condition must hold; `a OP b` for the six
// comparisons shows both values. Commas may appear anywhere in the
// expression. Message parts may follow it, after a comma of its own:
// HARNESS_CHECK(a == b, "while parsing ", name) shows `note: while parsing
// <name>` when it fails. They are evaluated with the condition (only their
// text waits for a failure); a part that is a lambda is called only then.
#define HARNESS_CHECK(...) HARNESS_DECOMPOSED_(Check, true, "HARNESS_CHECK", __VA_ARGS__)
#define HARNESS_REQUIRE(...) HARNESS_DECOMPOSED_(Require, true, "HARNESS_REQUIRE", __VA_ARGS__)
// The condition must not hold.
#define HARNESS_CHECK_FALSE(...) HARNESS_DECOMPOSED_(Check, false, "HARNESS_CHECK_FALSE", __VA_ARGS__)
#define HARNESS_REQUIRE_FALSE(...) HARNESS_DECOMPOSED_(Require, false, "HARNESS_REQUIRE_FALSE", __VA_ARGS__)

// HARNESS_CHECK_EQ(a, b) and the like, with optional message parts after
// the operands, evaluated only when the check fails.
#define HARNESS_CHECK_EQ(A, ...) HARNESS_COMPARED_(Check, "HARNESS_CHECK_EQ", compare_eq, A, __VA_ARGS__)
#define HARNESS_CHECK_NE(A, ...) HARNESS_COMPARED_(Check, "HARNESS_CHECK_NE", compare_ne, A, __VA_ARGS__)
#define HARNESS_CHECK_LT(A, ...) HARNESS_COMPARED_(Check, "HARNESS_CHECK_LT", compare_lt, A, __VA_ARGS__)
#define HARNESS_CHECK_LE(A, ...) HARNESS_COMPARED_(Check, "HARNESS_CHECK_LE", compare_le, A, __VA_ARGS__)
#define HARNESS_CHECK_GT(A, ...) HARNESS_COMPARED_(Check, "HARNESS_CHECK_GT", compare_gt, A, __VA_ARGS__)
#define HARNESS_CHECK_GE(A, ...) HARNESS_COMPARED_(Check, "HARNESS_CHECK_GE", compare_ge, A, __VA_ARGS__)
#define HARNESS_REQUIRE_EQ(A, ...) HARNESS_COMPARED_(Require, "HARNESS_REQUIRE_EQ", compare_eq, A, __VA_ARGS__)
#define HARNESS_REQUIRE_NE(A, ...) HARNESS_COMPARED_(Require, "HARNESS_REQUIRE_NE", compare_ne, A, __VA_ARGS__)
#define HARNESS_REQUIRE_LT(A, ...) HARNESS_COMPARED_(Require, "HARNESS_REQUIRE_LT", compare_lt, A, __VA_ARGS__)
#define HARNESS_REQUIRE_LE(A, ...) HARNESS_COMPARED_(Require, "HARNESS_REQUIRE_LE", compare_le, A, __VA_ARGS__)
#define HARNESS_REQUIRE_GT(A, ...) HARNESS_COMPARED_(Require, "HARNESS_REQUIRE_GT", compare_gt, A, __VA_ARGS__)
#define HARNESS_REQUIRE_GE(A, ...) HARNESS_COMPARED_(Require, "HARNESS_REQUIRE_GE", compare_ge, A, __VA_ARGS__)

// HARNESS_FAIL(parts...) ends the test with the parts' text as its failure;
// HARNESS_FAIL_CHECK(parts...) records that failure and lets the test go on.
#define HARNESS_FAIL(...) \
  ::harness::check::detail::fail_now(::harness::support::SourcePlace::current(), \
                                     ::harness::check::detail::message_text(__VA_ARGS__))
#define HARNESS_FAIL_CHECK(...)                                                                   \
  ::harness::check::report_failure(::harness::support::SourcePlace::current(),                   \
                                   ::harness::check::detail::message_text(__VA_ARGS__),           \
                                   ::harness::check::Severity::Check)

// Exceptions. Each evaluates its expression once; a harness panic raised
// inside it passes through, and a failure names the type that was caught.
// The expression may hold commas; the type of _AS and the text of _WITH
// (a substring of the message) come last.
#define HARNESS_THROWS_(SEVERITY, MACRO, TEXT, EXPR, ...)                                                     \
  do {                                                                                                       \
    std::string harness_threw_detail_ = "nothing was thrown";                                                \
    try {                                                                                                    \
      static_cast<void>(EXPR);                                                                               \
    } __VA_ARGS__                                                                                            \
    if (!harness_threw_detail_.empty())                                                                      \
      ::harness::check::detail::report(::harness::check::detail::Severity::SEVERITY,                         \
                                       HARNESS_SITE_(MACRO "(" TEXT ")"), harness_threw_detail_);            \
  } while (false)

#define HARNESS_CATCH_ANY_                                 \
  catch (...) {                                            \
    static_cast<void>(::harness::check::detail::caught_exception()); \
    harness_threw_detail_.clear();                         \
  }
#define HARNESS_CATCH_TYPE_(TYPE)                                                                   \
  catch (const TYPE&) { harness_threw_detail_.clear(); }                                             \
  catch (...) {                                                                                      \
    harness_threw_detail_ = "threw " + ::harness::check::detail::describe(                           \
                                           ::harness::check::detail::caught_exception());           \
  }
#define HARNESS_CATCH_WITH_(TEXT)                                                                   \
  catch (...) {                                                                                      \
    harness_threw_detail_ = ::harness::check::detail::unless_message_contains(                       \
        ::harness::check::detail::caught_exception(), TEXT);                                         \
  }

#define HARNESS_CHECK_THROWS(...) \
  HARNESS_THROWS_(Check, "HARNESS_CHECK_THROWS", #__VA_ARGS__, (__VA_ARGS__), HARNESS_CATCH_ANY_)
#define HARNESS_REQUIRE_THROWS(...) \
  HARNESS_THROWS_(Require, "HARNESS_REQUIRE_THROWS", #__VA_ARGS__, (__VA_ARGS__), HARNESS_CATCH_ANY_)
#define HARNESS_CHECK_THROWS_AS(...)                                                                 \
  HARNESS_THROWS_(Check, "HARNESS_CHECK_THROWS_AS", #__VA_ARGS__, (HARNESS_ALL_BUT_LAST_(__VA_ARGS__)), \
                  HARNESS_CATCH_TYPE_(HARNESS_LAST_(__VA_ARGS__)))
#define HARNESS_REQUIRE_THROWS_AS(...)                                                                 \
  HARNESS_THROWS_(Require, "HARNESS_REQUIRE_THROWS_AS", #__VA_ARGS__, (HARNESS_ALL_BUT_LAST_(__VA_ARGS__)), \
                  HARNESS_CATCH_TYPE_(HARNESS_LAST_(__VA_ARGS__)))
#define HARNESS_CHECK_THROWS_WITH(...)                                                                 \
  HARNESS_THROWS_(Check, "HARNESS_CHECK_THROWS_WITH", #__VA_ARGS__, (HARNESS_ALL_BUT_LAST_(__VA_ARGS__)), \
                  HARNESS_CATCH_WITH_(HARNESS_LAST_(__VA_ARGS__)))
#define HARNESS_REQUIRE_THROWS_WITH(...)                                                                 \
  HARNESS_THROWS_(Require, "HARNESS_REQUIRE_THROWS_WITH", #__VA_ARGS__, (HARNESS_ALL_BUT_LAST_(__VA_ARGS__)), \
                  HARNESS_CATCH_WITH_(HARNESS_LAST_(__VA_ARGS__)))

#define HARNESS_NOTHROW_(SEVERITY, MACRO, TEXT, EXPR)                                                         \
  do {                                                                                                       \
    try {                                                                                                    \
      static_cast<void>(EXPR);                                                                               \
    } catch (...) {                                                                                          \
      ::harness::check::detail::report(                                                                      \
          ::harness::check::detail::Severity::SEVERITY, HARNESS_SITE_(MACRO "(" TEXT ")"),                   \
          "threw " + ::harness::check::detail::describe(::harness::check::detail::caught_exception()));      \
    }                                                                                                        \
  } while (false)

#define HARNESS_CHECK_NOTHROW(...) HARNESS_NOTHROW_(Check, "HARNESS_CHECK_NOTHROW", #__VA_ARGS__, (__VA_ARGS__))
#define HARNESS_REQUIRE_NOTHROW(...) \
  HARNESS_NOTHROW_(Require, "HARNESS_REQUIRE_NOTHROW", #__VA_ARGS__, (__VA_ARGS__))
