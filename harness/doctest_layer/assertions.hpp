// doctest's checks over the harness's reporting: WARN only prints, CHECK
// records a failure and goes on, REQUIRE ends the test. Failed CHECKs and
// REQUIREs are counted for expected_failures; INFO and CAPTURE are read
// when a check fails, as doctest reads them. Compiles as C++17 and C++20.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "harness/check/checks.hpp"
#include "harness/doctest_layer/registration.hpp"

namespace doctest {

// THROWS_WITH's matcher for part of the message.
class Contains {
 public:
  // Implicit, so a string literal can be passed where THROWS_WITH takes a matcher. The text is
  // copied into the matcher.
  Contains(const char* text) : text_(text) {}  // NOLINT: implicit, as doctest's
  Contains(const String& text) : text_(text.str()) {}  // NOLINT
  // This is a substring test over the whole message, so an empty text matches every message.
  bool matches(std::string_view message) const { return message.find(text_) != std::string_view::npos; }
  // The printer below and unless_message_is read the text through this accessor.
  const std::string& text() const { return text_; }

  // `text == doctest::Contains("part")` in a check.
  friend bool operator==(const String& text, const Contains& part) { return part.matches(text.str()); }
  // Both argument orders are defined so the Contains can stand on either side of the check; != is
  // the plain negation of matches.
  friend bool operator==(const Contains& part, const String& text) { return part.matches(text.str()); }
  friend bool operator!=(const String& text, const Contains& part) { return !part.matches(text.str()); }
  friend bool operator!=(const Contains& part, const String& text) { return !part.matches(text.str()); }

 private:
  std::string text_;
};

}  // namespace doctest

template <>
struct harness::check::Printer<doctest::Contains> {
  // Shows a Contains among a failure's operands as Contains( "part" ), with the text quoted by
  // append_quoted.
  static void print(std::string& out, const doctest::Contains& part) {
    out += "Contains( ";
    detail::append_quoted(out, part.text());
    out += " )";
  }
};

namespace harness::doctest_layer {

// Warn only prints. Check and Require go to the harness as failures, and only these raise the
// failed-assert counter.
enum class Level { Warn, Check, Require };

// The text of INFO and of a check's message: `mb * "x = " << x, y`.
class MessageBuilder {
 public:
  // Each operand is appended to one text with no separator. A char is added as a character, not a
  // number; a bool as true or false; a doctest::String as its contents; anything else through
  // append_note. For example, mb * 'a' << true gives "atrue".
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
  // << and * forward to the comma, so doctest's syntax and the leading * used by the macros all
  // reach the same appending step.
  template <class T>
  MessageBuilder& operator<<(const T& value) {
    return operator,(value);
  }
  template <class T>
  MessageBuilder& operator*(const T& value) {
    return operator,(value);
  }
  // Returns the text by reference; the message macros return a copy of it.
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// A live INFO or CAPTURE: its text is built only when a check fails.
class InfoScopeBase {
 public:
  // Called only when a check fails inside the scope. The text is built afresh into the failing
  // check's builder each time that happens.
  virtual void write(MessageBuilder& builder) const = 0;
  // Each object registers its own address when constructed and removes the last entry when
  // destroyed, so copying and assigning are not allowed.
  InfoScopeBase(const InfoScopeBase&) = delete;
  InfoScopeBase& operator=(const InfoScopeBase&) = delete;

 protected:
  // Joins, and leaves, this thread's live scopes.
  InfoScopeBase();
  // Destruction pops the most recent scope. Scopes must therefore end in the reverse order of
  // their creation, as block-scoped objects do.
  ~InfoScopeBase();
};

template <class Writer>
class InfoScope final : public InfoScopeBase {
 public:
  // Only a reference to the writer is kept, so the writer must outlive the scope; HARNESS_DT_INFO_
  // declares the lambda just before the scope for that reason.
  explicit InfoScope(const Writer& writer) : writer_(writer) {}
  void write(MessageBuilder& builder) const override { writer_(builder); }

 private:
  const Writer& writer_;
};

// A failed check of any level; `detail` is the line after the check's own.
void fail_assert(Level level, const check::detail::Site& site, std::string detail, std::string message = {});

// MESSAGE, FAIL_CHECK and FAIL: text of their own at a place.
void log_message(Level level, support::SourcePlace where, const std::string& text, bool failure);

// Whether the check passed.
template <class Expr>
bool evaluate(Level level, const check::detail::Site& site, bool expected, const Expr& expr) {
  // value_of gives the expression's truth, and the check passes when it equals expected. expected
  // is false for a check that wants its expression to be false.
  if (check::detail::value_of(expr) == expected) return true;
  // On failure, the operand text from values_of becomes the detail shown after the check's own
  // text.
  fail_assert(level, site, check::detail::values_of(expr));
  return false;
}
// The message is a callable that is invoked only on failure, so building it costs nothing when the
// check passes.
template <class Expr, class Message>
bool evaluate(Level level, const check::detail::Site& site, bool expected, const Expr& expr,
              const Message& message) {
  if (check::detail::value_of(expr) == expected) return true;
  // The built message goes to fail_assert, which appends the live INFO notes after it.
  fail_assert(level, site, check::detail::values_of(expr), message());
  return false;
}

// Inside a catch block: a check's expression threw. The harness's own
// panics and skips pass through.
void threw(Level level, const check::detail::Site& site);

// Empty when the exception's message is `expected` (the whole of it), or
// contains it for doctest::Contains; otherwise the failure's detail.
std::string unless_message_is(const check::detail::Caught& caught, const std::string& expected);
std::string unless_message_is(const check::detail::Caught& caught, const doctest::Contains& expected);
// A C string or a doctest::String is compared as a std::string, against the whole message.
std::string unless_message_is(const check::detail::Caught& caught, const char* expected);
std::string unless_message_is(const check::detail::Caught& caught, const doctest::String& expected);

// Strips references and cv-qualifiers so the catch clauses can always name the type as const T&,
// whatever form the caller wrote.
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

// SourcePlace::current() is called where the macro expands, so the site records the user's check
// rather than this header.
#define HARNESS_DT_SITE_(TEXT) \
  ::harness::check::detail::Site { TEXT, ::harness::support::SourcePlace::current() }
// Maps Warn, Check or Require to the Level value.
#define HARNESS_DT_LEVEL_(LEVEL) ::harness::doctest_layer::Level::LEVEL

// A check is a statement; with DOCTEST_CONFIG_ASSERTS_RETURN_VALUES it is
// an expression that says whether it passed (`if (CHECK(x)) ...`).
#if defined(DOCTEST_CONFIG_ASSERTS_RETURN_VALUES)
#define HARNESS_DT_BEGIN_ [&]() -> bool {
// In the expression form each RETURN leaves the lambda with its value. In the decomposed checks,
// the final false is reached only after the catch has reported.
#define HARNESS_DT_RETURN_(VALUE) return VALUE
#define HARNESS_DT_END_ }()
#else
// In the statement form, do ... while (false) makes the check one statement that needs a semicolon
// and is safe inside an unbraced if.
#define HARNESS_DT_BEGIN_ do {
#define HARNESS_DT_RETURN_(VALUE) static_cast<void>(VALUE)
// Here the value is discarded and control goes on to the next statement.
#define HARNESS_DT_END_ } while (false)
#endif

// CHECK(expr) and its kin: the expression's operands are shown; an
// exception from it fails the check, as in doctest, and the test goes on.
#define HARNESS_DT_DECOMPOSED_(LEVEL, EXPECTED, MACRO, ...)                                              \
  HARNESS_DT_BEGIN_                                                                                      \
    try {                                                                                                \
      HARNESS_SUPPRESS_PARENTHESES_                                                                      \
      HARNESS_DT_RETURN_(::harness::doctest_layer::evaluate(                                             \
          HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #__VA_ARGS__ ")"), EXPECTED,               \
          ::harness::check::detail::Decomposer() <= __VA_ARGS__));                                        \
      HARNESS_RESTORE_PARENTHESES_                                                                       \
    } catch (...) {                                                                                      \
      ::harness::doctest_layer::threw(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #__VA_ARGS__ ")")); \
    }                                                                                                    \
    HARNESS_DT_RETURN_(false);                                                                           \
  HARNESS_DT_END_

// Works like the decomposed check, but the trailing arguments become a message lambda that runs
// only on failure, and the site's text names only the condition.
#define HARNESS_DT_DECOMPOSED_MESSAGE_(LEVEL, EXPECTED, MACRO, COND, ...)                                  \
  HARNESS_DT_BEGIN_                                                                                        \
    try {                                                                                                  \
      HARNESS_SUPPRESS_PARENTHESES_                                                                        \
      HARNESS_DT_RETURN_(::harness::doctest_layer::evaluate(                                               \
          HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #COND ")"), EXPECTED,                        \
          ::harness::check::detail::Decomposer() <= COND, HARNESS_DT_MESSAGE_(__VA_ARGS__)));               \
      HARNESS_RESTORE_PARENTHESES_                                                                         \
    } catch (...) {                                                                                        \
      ::harness::doctest_layer::threw(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #COND ")"));    \
    }                                                                                                      \
    HARNESS_DT_RETURN_(false);                                                                             \
  HARNESS_DT_END_

// HOW names a check::detail function that builds the comparison from the arguments; the check
// expects it to be true.
#define HARNESS_DT_BINARY_(LEVEL, MACRO, HOW, ...)                                                        \
  HARNESS_DT_BEGIN_                                                                                      \
    try {                                                                                                \
      HARNESS_DT_RETURN_(::harness::doctest_layer::evaluate(                                             \
          HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #__VA_ARGS__ ")"), true,                   \
          ::harness::check::detail::HOW(__VA_ARGS__)));                                                  \
    } catch (...) {                                                                                      \
      ::harness::doctest_layer::threw(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(MACRO "(" #__VA_ARGS__ ")")); \
    }                                                                                                    \
    HARNESS_DT_RETURN_(false);                                                                           \
  HARNESS_DT_END_

// The exception checks: the expression runs once; CATCHES sets
// harness_dt_detail_ to "" when what it threw is right.
#define HARNESS_DT_THROWS_(LEVEL, TEXT, EXPR, MESSAGE, ...)                                              \
  HARNESS_DT_BEGIN_                                                                                      \
    std::string harness_dt_detail_ = "nothing was thrown";                                               \
    try {                                                                                                \
      static_cast<void>(EXPR);                                                                           \
    } __VA_ARGS__                                                                                        \
    if (!harness_dt_detail_.empty())                                                                     \
      ::harness::doctest_layer::fail_assert(HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(TEXT),            \
                                            harness_dt_detail_, MESSAGE());                              \
    HARNESS_DT_RETURN_(harness_dt_detail_.empty());                                                      \
  HARNESS_DT_END_

// The message for exception checks given none. It is empty, so fail_assert adds only the live INFO
// notes.
#define HARNESS_DT_NO_MESSAGE_ [] { return std::string(); }

// Any exception is accepted. caught_exception is still called, and its result discarded, before
// the detail is cleared.
#define HARNESS_DT_CATCH_ANY_                                          \
  catch (...) {                                                        \
    static_cast<void>(::harness::check::detail::caught_exception());   \
    harness_dt_detail_.clear();                                        \
  }
// The first clause accepts the named type and any type derived from it. For example, expecting
// std::logic_error, a thrown std::out_of_range passes. Anything else sets the detail to what was
// thrown.
#define HARNESS_DT_CATCH_AS_(...)                                                                    \
  catch (const ::harness::doctest_layer::exception_t<__VA_ARGS__>&) { harness_dt_detail_.clear(); } \
  catch (...) {                                                                                      \
    harness_dt_detail_ = "threw " + ::harness::check::detail::describe(                              \
                                        ::harness::check::detail::caught_exception());              \
  }
// Any exception type is accepted; only its message is judged, and unless_message_is gives empty
// text when it fits.
#define HARNESS_DT_CATCH_WITH_(WITH)                                                          \
  catch (...) {                                                                               \
    harness_dt_detail_ =                                                                      \
        ::harness::doctest_layer::unless_message_is(::harness::check::detail::caught_exception(), WITH); \
  }
// Both the type and the message must fit. A wrong type reports what was thrown; the right type
// with a wrong message reports the expected message.
#define HARNESS_DT_CATCH_WITH_AS_(WITH, ...)                                                        \
  catch (const ::harness::doctest_layer::exception_t<__VA_ARGS__>&) {                               \
    harness_dt_detail_ =                                                                            \
        ::harness::doctest_layer::unless_message_is(::harness::check::detail::caught_exception(), WITH); \
  }                                                                                                 \
  catch (...) {                                                                                     \
    harness_dt_detail_ = "threw " + ::harness::check::detail::describe(                             \
                                        ::harness::check::detail::caught_exception());             \
  }

// EXPR runs once, and only an exception fails the check, with its description as the detail and
// the optional message after it.
#define HARNESS_DT_NOTHROW_(LEVEL, TEXT, EXPR, MESSAGE)                                                    \
  HARNESS_DT_BEGIN_                                                                                        \
    try {                                                                                                  \
      static_cast<void>(EXPR);                                                                             \
    } catch (...) {                                                                                        \
      ::harness::doctest_layer::fail_assert(                                                               \
          HARNESS_DT_LEVEL_(LEVEL), HARNESS_DT_SITE_(TEXT),                                                \
          "threw " + ::harness::check::detail::describe(::harness::check::detail::caught_exception()),     \
          MESSAGE());                                                                                      \
      HARNESS_DT_RETURN_(false);                                                                           \
    }                                                                                                      \
    HARNESS_DT_RETURN_(true);                                                                              \
  HARNESS_DT_END_

// INFO(parts) and CAPTURE(x): read only when a check fails in their scope.
#define HARNESS_DT_INFO_(WRITER, SCOPE, ...)                                                      \
  const auto WRITER = [&](::harness::doctest_layer::MessageBuilder & harness_dt_mb_) {            \
    harness_dt_mb_* __VA_ARGS__;                                                                   \
  };                                                                                              \
  const ::harness::doctest_layer::InfoScope<decltype(WRITER)> SCOPE { WRITER }

// For MESSAGE and the failing logs, the text is built at once and passed with a place made from
// FILE and LINE and column 0.
#define HARNESS_DT_LOG_(LEVEL, FILE, LINE, FAILURE, ...)                                                   \
  ::harness::doctest_layer::log_message(HARNESS_DT_LEVEL_(LEVEL), ::harness::support::SourcePlace(FILE, LINE, 0), \
                                        HARNESS_DT_MESSAGE_(__VA_ARGS__)(), FAILURE)
