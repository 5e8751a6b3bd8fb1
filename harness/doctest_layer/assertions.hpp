// doctest's checks over the harness's reporting: WARN only prints, CHECK
// records a failure and goes on, REQUIRE ends the test. Failed CHECKs and
// REQUIREs are counted for expected_failures; INFO and CAPTURE are read
// when a check fails, as doctest reads them. Compiles as C++17 and C++20.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "harness/doctest_layer/registration.hpp"

namespace doctest {

// THROWS_WITH's matcher for part of the message.
class Contains {
 public:
  Contains(const char* text) : text_(text) {}  // NOLINT: implicit, as doctest's
  Contains(const String& text) : text_(text.str()) {}  // NOLINT
  bool matches(std::string_view message) const { return message.find(text_) != std::string_view::npos; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace doctest

namespace harness::doctest_layer {

enum class Level { Warn, Check, Require };

// The text of INFO and of a check's message: `mb * "x = " << x, y`.
class MessageBuilder {
 public:
  template <class T>
  MessageBuilder& operator,(const T& value) {
    using V = check::detail::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, char>) {
      text_ += value;
    } else if constexpr (std::is_same_v<V, bool>) {
      text_ += value ? "true" : "false";
    } else if constexpr (std::is_same_v<V, doctest::String>) {
      text_ += value.str();
    } else {
      check::detail::append_note(text_, value);
    }
    return *this;
  }
  template <class T>
  MessageBuilder& operator<<(const T& value) {
    return operator,(value);
  }
  template <class T>
  MessageBuilder& operator*(const T& value) {
    return operator,(value);
  }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// A live INFO or CAPTURE: its text is built only when a check fails.
class InfoScopeBase {
 public:
  virtual void write(MessageBuilder& builder) const = 0;

 protected:
  InfoScopeBase() { live().push_back(this); }
  ~InfoScopeBase() { live().pop_back(); }

 public:
  InfoScopeBase(const InfoScopeBase&) = delete;
  InfoScopeBase& operator=(const InfoScopeBase&) = delete;
  // This thread's live scopes, outermost first. Owner: the thread itself.
  static std::vector<const InfoScopeBase*>& live() {
    thread_local std::vector<const InfoScopeBase*> scopes;
    return scopes;
  }
};

template <class Writer>
class InfoScope final : public InfoScopeBase {
 public:
  explicit InfoScope(const Writer& writer) : writer_(writer) {}
  void write(MessageBuilder& builder) const override { writer_(builder); }

 private:
  const Writer& writer_;
};

// The message of a failed check: its own message, then each live INFO.
inline std::string failure_notes(std::string message) {
  for (const InfoScopeBase* scope : InfoScopeBase::live()) {
    MessageBuilder builder;
    scope->write(builder);
    if (!message.empty()) message += "\n  note: ";
    message += builder.text();
  }
  return message;
}

inline void write_out(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// A failed check of any level; `detail` is the line after the check's own.
inline void fail_assert(Level level, const check::detail::Site& site, std::string detail, std::string message = {}) {
  if (level == Level::Warn) {
    std::string text = std::string(site.where.file_name()) + ":" + std::to_string(site.where.line()) +
                       ": warning: " + site.expression + " failed";
    if (!detail.empty()) text += "\n  " + detail;
    const std::string notes = failure_notes(std::move(message));
    if (!notes.empty()) text += "\n  note: " + notes;
    write_out(text + "\n");
    return;
  }
  if (int* counter = failed_assert_counter()) ++*counter;
  check::detail::report(level == Level::Require ? check::Severity::Require : check::Severity::Check, site,
                        std::move(detail), failure_notes(std::move(message)));
}

// MESSAGE, FAIL_CHECK and FAIL: text of their own at a place.
inline void log_message(Level level, support::SourcePlace where, const std::string& text, bool failure) {
  if (!failure) {
    write_out(std::string(where.file_name()) + ":" + std::to_string(where.line()) + ": MESSAGE: " + text + "\n");
    return;
  }
  if (int* counter = failed_assert_counter()) ++*counter;
  check::report_failure(where, failure_notes(text),
                        level == Level::Require ? check::Severity::Require : check::Severity::Check);
}

template <class Expr>
void evaluate(Level level, const check::detail::Site& site, bool expected, const Expr& expr) {
  if (check::detail::value_of(expr) != expected) HARNESS_UNLIKELY_
    fail_assert(level, site, check::detail::values_of(expr));
}
template <class Expr, class Message>
void evaluate(Level level, const check::detail::Site& site, bool expected, const Expr& expr,
              const Message& message) {
  if (check::detail::value_of(expr) != expected) HARNESS_UNLIKELY_
    fail_assert(level, site, check::detail::values_of(expr), message());
}

// Inside a catch block: a check's expression threw. The harness's own
// panics and skips pass through.
inline void threw(Level level, const check::detail::Site& site) {
  const check::detail::Caught caught = check::detail::caught_exception();
  fail_assert(level, site, "threw " + check::detail::describe(caught));
}

// The text doctest makes of a caught exception.
inline std::string message_of(const check::detail::Caught& caught) {
  return caught.has_message ? caught.message : "unknown exception";
}

// Empty when the exception's message is `expected` (the whole of it), or
// contains it for doctest::Contains; otherwise the failure's detail.
inline std::string unless_message_is(const check::detail::Caught& caught, const std::string& expected) {
  if (message_of(caught) == expected) return {};
  return "threw " + check::detail::describe(caught) + "\n  expected the message " + check::to_text(expected);
}
inline std::string unless_message_is(const check::detail::Caught& caught, const doctest::Contains& expected) {
  if (expected.matches(message_of(caught))) return {};
  return "threw " + check::detail::describe(caught) + "\n  expected a message containing " +
         check::to_text(expected.text());
}
inline std::string unless_message_is(const check::detail::Caught& caught, const char* expected) {
  return unless_message_is(caught, std::string(expected));
}
inline std::string unless_message_is(const check::detail::Caught& caught, const doctest::String& expected) {
  return unless_message_is(caught, expected.str());
}

template <class T>
using exception_t = std::remove_cv_t<std::remove_reference_t<T>>;

}  // namespace harness::doctest_layer

// A message given as doctest takes it (`"x = " << x`), built when called.
#define HARNESS_DT_MESSAGE_(...)                 \
  [&]() -> std::string {                         \
    ::harness::doctest_layer::MessageBuilder harness_dt_mb_; \
    harness_dt_mb_* __VA_ARGS__;                 \
    return harness_dt_mb_.text();                \
  }

#define HARNESS_DT_SITE_(TEXT) \
  ::harness::check::detail::Site { TEXT, ::harness::support::SourcePlace::current() }
#define HARNESS_DT_LEVEL_(LEVEL) ::harness::doctest_layer::Level::LEVEL

// CHECK(expr) and its kin: the expression's operands are shown; an
// exception from it fails the check, as in doctest, and the test goes on.
#define HARNESS_DT_DECOMPOSED_(LEVEL, EXPECTED, MACRO, ...)                                              \
  do {                                                                                                   \
    try {                                                                                                \
      HARNESS_SUPPRESS_PARENTHESES_                                                                      \
      ::harness::doctest_layer::evaluate(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #__VA_ARGS__ ")"), \
                                         EXPECTED, ::harness::check::detail::Decomposer() <= __VA_ARGS__);       \
      HARNESS_RESTORE_PARENTHESES_                                                                       \
    } catch (...) {                                                                                      \
      ::harness::doctest_layer::threw(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #__VA_ARGS__ ")")); \
    }                                                                                                    \
  } while (false)

#define HARNESS_DT_DECOMPOSED_MESSAGE_(LEVEL, EXPECTED, MACRO, COND, ...)                                  \
  do {                                                                                                     \
    try {                                                                                                  \
      HARNESS_SUPPRESS_PARENTHESES_                                                                        \
      ::harness::doctest_layer::evaluate(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #COND ")"),  \
                                         EXPECTED, ::harness::check::detail::Decomposer() <= COND,         \
                                         HARNESS_DT_MESSAGE_(__VA_ARGS__));                                \
      HARNESS_RESTORE_PARENTHESES_                                                                         \
    } catch (...) {                                                                                        \
      ::harness::doctest_layer::threw(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #COND ")"));    \
    }                                                                                                      \
  } while (false)

#define HARNESS_DT_BINARY_(LEVEL, MACRO, HOW, ...)                                                        \
  do {                                                                                                   \
    try {                                                                                                \
      ::harness::doctest_layer::evaluate(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #__VA_ARGS__ ")"), \
                                         true, ::harness::check::detail::HOW(__VA_ARGS__));              \
    } catch (...) {                                                                                      \
      ::harness::doctest_layer::threw(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #__VA_ARGS__ ")")); \
    }                                                                                                    \
  } while (false)

// The exception checks: the expression runs once; CATCHES sets
// harness_dt_detail_ to "" when what it threw is right.
#define HARNESS_DT_THROWS_(LEVEL, TEXT, EXPR, MESSAGE, ...)                                              \
  do {                                                                                                   \
    std::string harness_dt_detail_ = "nothing was thrown";                                               \
    try {                                                                                                \
      static_cast<void>(EXPR);                                                                           \
    } __VA_ARGS__                                                                                        \
    if (!harness_dt_detail_.empty())                                                                     \
      ::harness::doctest_layer::fail_assert(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(TEXT),            \
                                            harness_dt_detail_, MESSAGE());                              \
  } while (false)

#define HARNESS_DT_NO_MESSAGE_ [] { return std::string(); }

#define HARNESS_DT_CATCH_ANY_                                          \
  catch (...) {                                                        \
    static_cast<void>(::harness::check::detail::caught_exception());   \
    harness_dt_detail_.clear();                                        \
  }
#define HARNESS_DT_CATCH_AS_(...)                                                                    \
  catch (const ::harness::doctest_layer::exception_t<__VA_ARGS__>&) { harness_dt_detail_.clear(); } \
  catch (...) {                                                                                      \
    harness_dt_detail_ = "threw " + ::harness::check::detail::describe(                              \
                                        ::harness::check::detail::caught_exception());              \
  }
#define HARNESS_DT_CATCH_WITH_(WITH)                                                          \
  catch (...) {                                                                               \
    harness_dt_detail_ =                                                                      \
        ::harness::doctest_layer::unless_message_is(::harness::check::detail::caught_exception(), WITH); \
  }
#define HARNESS_DT_CATCH_WITH_AS_(WITH, ...)                                                        \
  catch (const ::harness::doctest_layer::exception_t<__VA_ARGS__>&) {                               \
    harness_dt_detail_ =                                                                            \
        ::harness::doctest_layer::unless_message_is(::harness::check::detail::caught_exception(), WITH); \
  }                                                                                                 \
  catch (...) {                                                                                     \
    harness_dt_detail_ = "threw " + ::harness::check::detail::describe(                             \
                                        ::harness::check::detail::caught_exception());             \
  }

#define HARNESS_DT_NOTHROW_(LEVEL, TEXT, EXPR, MESSAGE)                                                    \
  do {                                                                                                     \
    try {                                                                                                  \
      static_cast<void>(EXPR);                                                                             \
    } catch (...) {                                                                                        \
      ::harness::doctest_layer::fail_assert(                                                               \
          HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(TEXT),                                                \
          "threw " + ::harness::check::detail::describe(::harness::check::detail::caught_exception()),     \
          MESSAGE());                                                                                      \
    }                                                                                                      \
  } while (false)

// INFO(parts) and CAPTURE(x): read only when a check fails in their scope.
#define HARNESS_DT_INFO_(WRITER, SCOPE, ...)                                                      \
  const auto WRITER = [&](::harness::doctest_layer::MessageBuilder & harness_dt_mb_) {            \
    harness_dt_mb_* __VA_ARGS__;                                                                   \
  };                                                                                              \
  const ::harness::doctest_layer::InfoScope<decltype(WRITER)> SCOPE { WRITER }

#define HARNESS_DT_LOG_(LEVEL, FILE, LINE, FAILURE, ...)                                                   \
  ::harness::doctest_layer::log_message(HARNESS_DT_LEVEL_(LEVEL), ::harness::support::SourcePlace(FILE, LINE, 0), \
                                        HARNESS_DT_MESSAGE_(__VA_ARGS__)(), FAILURE)
