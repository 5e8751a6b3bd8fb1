// Checks with matchers. HARNESS_CHECK_THAT(value, matcher) and its REQUIRE
// form hold when the matcher matches the value; a failure shows the value,
// what the matcher expected and why it did not match. An optional message
// after the matcher is shown as a note, and built only when the check
// fails. HARNESS_CHECK_THROWS_MATCHES(expr, Type, matcher) expects expr to
// throw Type and the matcher to match the exception, or its what() when the
// matcher takes text.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "harness/check/checks.hpp"
#include "harness/check/context.hpp"
#include "harness/check/macro_args.hpp"
#include "harness/check/matchers/core.hpp"
#include "harness/check/report.hpp"

namespace harness::check::detail {

// The failure's lines after the first: "value: …" (or "threw …"), then
// "expected: <description>", then the reason's lines.
std::string matcher_failure(std::string first_line, const std::string& expected, const std::string& reason);
// "threw std::invalid_argument: bad port: y" as the first line.
std::string thrown_failure(const Caught& caught, const std::string& expected, const std::string& reason);

struct NoMessage {};

template <class T, class M>
std::string that_failure(const T& value, const M& matcher) {
  std::string line = "value: ";
  print_value(line, value);
  return matcher_failure(std::move(line), matcher.describe(), matchers::detail::explain_of(matcher, value));
}

template <class T, class X, class Message = NoMessage>
void check_that(Severity severity, const Site& site, const T& value, const X& given, const Message& message = {}) {
  const auto& matcher = matchers::detail::matcher_ref<T>(given);
  if constexpr (!matchers::MatcherFor<check::detail::remove_cvref_t<decltype(matcher)>, T>) {
    static_assert(always_false<T>, "HARNESS_CHECK_THAT: the matcher does not accept this type of value");
  } else if (!matcher.match(value)) HARNESS_UNLIKELY_ {
    if constexpr (std::is_same_v<Message, NoMessage>) {
      report(severity, site, that_failure(value, matcher));
    } else {
      const Note note(message());
      report(severity, site, that_failure(value, matcher));
    }
  }
}

template <class E>
using what_text = decltype(std::string_view(std::declval<const E&>().what()));

// Empty when the matcher matches the exception caught (or its what());
// otherwise the failure's detail.
template <class E, class X>
std::string unless_thrown_matches(const Caught& caught, const E& error, const X& given) {
  using Text = std::string_view;
  using ForError = check::detail::remove_cvref_t<decltype(matchers::detail::matcher_ref<E>(given))>;
  using ForText = check::detail::remove_cvref_t<decltype(matchers::detail::matcher_ref<Text>(given))>;
  if constexpr (matchers::MatcherFor<ForError, E>) {
    const auto& matcher = matchers::detail::matcher_ref<E>(given);
    if (matcher.match(error)) return {};
    return thrown_failure(caught, matcher.describe(), matchers::detail::explain_of(matcher, error));
  } else if constexpr (is_detected<what_text, E> && matchers::MatcherFor<ForText, Text>) {
    const auto& matcher = matchers::detail::matcher_ref<Text>(given);
    const Text message(error.what());
    if (matcher.match(message)) return {};
    return thrown_failure(caught, matcher.describe(), matchers::detail::explain_of(matcher, message));
  } else {
    static_assert(always_false<E>, "HARNESS_CHECK_THROWS_MATCHES: the matcher accepts neither the exception "
                                   "nor its what()");
    return {};
  }
}

}  // namespace harness::check::detail

#define HARNESS_THAT_(SEVERITY, TEXT, VALUE, ...)                                                   \
  ::harness::check::detail::check_that(::harness::check::detail::Severity::SEVERITY, HARNESS_SITE_(TEXT), \
                                       VALUE, __VA_ARGS__)

// HARNESS_CHECK_THAT(value, matcher) or (value, matcher, message parts...):
// the parts are joined as HARNESS_INFO joins them.
#if __cplusplus >= 202002L
#define HARNESS_CHECK_THAT(VALUE, MATCHER, ...)                                                     \
  HARNESS_THAT_(Check, "HARNESS_CHECK_THAT(" #VALUE ", " #MATCHER ")", VALUE,                       \
                MATCHER __VA_OPT__(, [&] { return ::harness::check::detail::note_text(__VA_ARGS__); }))
#define HARNESS_REQUIRE_THAT(VALUE, MATCHER, ...)                                                   \
  HARNESS_THAT_(Require, "HARNESS_REQUIRE_THAT(" #VALUE ", " #MATCHER ")", VALUE,                   \
                MATCHER __VA_OPT__(, [&] { return ::harness::check::detail::note_text(__VA_ARGS__); }))
#else
// C++17: the matcher comes within the `...`, which needs an argument there,
// and the count of what is there picks the form (see HARNESS_COMPARED_).
#define HARNESS_CHECK_THAT(VALUE, ...) HARNESS_THAT_PICK_(Check, "HARNESS_CHECK_THAT", VALUE, __VA_ARGS__)
#define HARNESS_REQUIRE_THAT(VALUE, ...) HARNESS_THAT_PICK_(Require, "HARNESS_REQUIRE_THAT", VALUE, __VA_ARGS__)
#define HARNESS_THAT_PICK_(SEVERITY, MACRO, VALUE, ...) \
  HARNESS_CAT(HARNESS_THAT_, HARNESS_ONE_OR_MORE_(__VA_ARGS__))(SEVERITY, MACRO, VALUE, __VA_ARGS__)
#define HARNESS_THAT_1(SEVERITY, MACRO, VALUE, MATCHER) \
  HARNESS_THAT_(SEVERITY, MACRO "(" #VALUE ", " #MATCHER ")", VALUE, MATCHER)
#define HARNESS_THAT_N(SEVERITY, MACRO, VALUE, MATCHER, ...)                  \
  HARNESS_THAT_(SEVERITY, MACRO "(" #VALUE ", " #MATCHER ")", VALUE, MATCHER, \
                [&] { return ::harness::check::detail::note_text(__VA_ARGS__); })
#endif

// Like HARNESS_THROWS_ in checks.hpp: EXPR is evaluated once and a harness
// panic passes through, from the expression or from describing what it threw.
#define HARNESS_THROWS_MATCHES_(SEVERITY, TEXT, EXPR, TYPE, MATCHER)                                \
  do {                                                                                              \
    std::string harness_threw_detail_ = "nothing was thrown";                                       \
    try {                                                                                           \
      static_cast<void>(EXPR);                                                                      \
    } catch (const TYPE& harness_thrown_) {                                                         \
      harness_threw_detail_ = ::harness::check::detail::unless_thrown_matches(                      \
          ::harness::check::detail::caught_exception(), harness_thrown_, MATCHER);                  \
    } catch (...) {                                                                                 \
      harness_threw_detail_ =                                                                       \
          "threw " + ::harness::check::detail::describe(::harness::check::detail::caught_exception()); \
    }                                                                                               \
    if (!harness_threw_detail_.empty())                                                             \
      ::harness::check::detail::report(::harness::check::detail::Severity::SEVERITY, HARNESS_SITE_(TEXT), \
                                       std::move(harness_threw_detail_));                           \
  } while (false)

// The expression may hold commas; the type and the matcher are the last two
// arguments (a type with commas needs an alias).
#define HARNESS_CHECK_THROWS_MATCHES(...)                                                          \
  HARNESS_THROWS_MATCHES_(Check, "HARNESS_CHECK_THROWS_MATCHES(" #__VA_ARGS__ ")",                  \
                          (HARNESS_ALL_BUT_LAST_(HARNESS_ALL_BUT_LAST_(__VA_ARGS__))),              \
                          HARNESS_LAST_(HARNESS_ALL_BUT_LAST_(__VA_ARGS__)), HARNESS_LAST_(__VA_ARGS__))
#define HARNESS_REQUIRE_THROWS_MATCHES(...)                                                        \
  HARNESS_THROWS_MATCHES_(Require, "HARNESS_REQUIRE_THROWS_MATCHES(" #__VA_ARGS__ ")",              \
                          (HARNESS_ALL_BUT_LAST_(HARNESS_ALL_BUT_LAST_(__VA_ARGS__))),              \
                          HARNESS_LAST_(HARNESS_ALL_BUT_LAST_(__VA_ARGS__)), HARNESS_LAST_(__VA_ARGS__))
