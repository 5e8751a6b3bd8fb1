// GoogleTest's assertions over the harness's failure reports: EXPECT_* records
// a failure and the test goes on, ASSERT_* ends the whole test (also from a
// helper function). Every one takes `<< message`, shown as a note.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string>
#include <string_view>

#include "harness/check/compare.hpp"
#include "harness/check/report.hpp"
#include "harness/gtest_layer/message.hpp"
#include "harness/support/source_place.hpp"

namespace harness::gtest_layer {

// Reports a failed assertion of the running test at `where`; a fatal one
// ends the test. Failures inside SetUpTestSuite and Environment::SetUp go
// to their suite (or to every test) instead.
void report(bool fatal, support::SourcePlace where, std::string_view text);

// The right-hand side of `Reporter(...) = Message() << ...`: reports when
// the message is complete.
class Reporter {
 public:
  // Default arguments are evaluated where the constructor is called, so `where` names the place of
  // the macro use that creates the Reporter.
  Reporter(bool fatal, const char* text, support::SourcePlace where = support::SourcePlace::current())
      : fatal_(fatal), text_(text), where_(where) {}
  // Assignment is used because `<<` binds tighter than `=`: the whole message is built before this
  // is called, and the expression forms a complete statement of type void.
  void operator=(const testing::Message& message) const;

 private:
  bool fatal_;
  // Borrowed, not owned. It points at a string literal or into gtest_ar_ or gtest_msg_, which the
  // macros declare in the enclosing if condition, so they outlive the assignment in the else
  // branch.
  const char* text_;
  support::SourcePlace where_;
};

// GTEST_SKIP() << why: ends the test as ignored with the message's text.
class Skipper {
 public:
  explicit Skipper(support::SourcePlace where = support::SourcePlace::current()) : where_(where) {}
  // Never returns, because the test ends as ignored; GTEST_SKIP still writes `return` before it,
  // so it compiles only in functions returning void.
  [[noreturn]] void operator=(const testing::Message& message) const;

 private:
  support::SourcePlace where_;
};

// SUCCEED() << ...: nothing to report.
struct Succeeder {
  // Discards the message, so SUCCEED() << ... compiles and does nothing.
  void operator=(const testing::Message&) const {}
};

// The first line of a failure: "EXPECT_EQ(a, b) failed".
inline std::string head(const char* macro, std::string_view args) {
  // head("EXPECT_EQ", "a, b") gives "EXPECT_EQ(a, b) failed".
  std::string text(macro);
  text += '(';
  text += args;
  text += ") failed";
  return text;
}

template <class A, class B>
testing::AssertionResult compared(bool ok, const char* macro, const char* a_text, const char* b_text, const A& a,
                                  const B& b, const char* op) {
  // On failure the text is the head, then a "with:" line showing both printed values around the
  // operator that should have held, then any conversion notes. For EXPECT_EQ(x, y) with x 1 and y
  // 2: "EXPECT_EQ(x, y) failed", a new line, then "  with: " followed by 1 printed, " == " and 2
  // printed.
  if (ok) return testing::AssertionSuccess();
  std::string text = head(macro, std::string(a_text) + ", " + b_text);
  text += "\n  with: ";
  print(text, a);
  text += ' ';
  text += op;
  text += ' ';
  print(text, b);
  check::detail::append_conversion_notes(text, a, b);
  return testing::AssertionFailure() << text;
}

// Defines one comparison function per operator: each evaluates the check::detail test named by HOW
// and hands the result, with the operator's text, to compared.
#define GTEST_LAYER_COMPARE_(NAME, HOW, OP)                                                          \
  template <class A, class B>                                                                       \
  testing::AssertionResult NAME(const char* macro, const char* a_text, const char* b_text, const A& a, \
                                const B& b) {                                                       \
    return compared(check::detail::HOW(a, b), macro, a_text, b_text, a, b, OP);                     \
  }
GTEST_LAYER_COMPARE_(cmp_eq, equal, "==")
GTEST_LAYER_COMPARE_(cmp_ne, not_equal, "!=")
GTEST_LAYER_COMPARE_(cmp_lt, less, "<")
GTEST_LAYER_COMPARE_(cmp_le, less_equal, "<=")
GTEST_LAYER_COMPARE_(cmp_gt, greater, ">")
GTEST_LAYER_COMPARE_(cmp_ge, greater_equal, ">=")
#undef GTEST_LAYER_COMPARE_

testing::AssertionResult truth_of(bool expected, const char* macro, const char* text, bool value, const char* reason);
// EXPECT_TRUE(IsEven(n)) shows the AssertionResult's own message too.
inline testing::AssertionResult truth(bool expected, const char* macro, const char* text,
                                      const testing::AssertionResult& value) {
  return truth_of(expected, macro, text, static_cast<bool>(value), value.message());
}
template <class T>
testing::AssertionResult truth(bool expected, const char* macro, const char* text, const T& value) {
  // Any other type is tested through an explicit bool conversion, so a type with an explicit
  // operator bool is accepted; there is no reason text.
  return truth_of(expected, macro, text, static_cast<bool>(value), "");
}

// C strings: equal when both are null or both hold the same text.
testing::AssertionResult cmp_str(bool equal, bool ignore_case, const char* macro, const char* a_text,
                                 const char* b_text, const char* a, const char* b);
testing::AssertionResult cmp_str(bool equal, bool ignore_case, const char* macro, const char* a_text,
                                 const char* b_text, const wchar_t* a, const wchar_t* b);

// Within 4 units in the last place, as GoogleTest's FLOAT_EQ and DOUBLE_EQ.
testing::AssertionResult cmp_float(const char* macro, const char* a_text, const char* b_text, float a, float b);
testing::AssertionResult cmp_float(const char* macro, const char* a_text, const char* b_text, double a, double b);
testing::AssertionResult cmp_near(const char* macro, const char* a_text, const char* b_text, const char* d_text,
                                  double a, double b, double abs_error);

// "  a evaluates to 1" for each argument of a failed predicate.
template <class P, class... V>
testing::AssertionResult predicate(const char* macro, const char* args, const char* const (&texts)[sizeof...(V)],
                                   const P& pred, const V&... values) {
  // The predicate runs once, on the already evaluated values; only a failure builds text.
  if (pred(values...)) return testing::AssertionSuccess();
  std::string text = head(macro, args);
  // The comma fold runs left to right, so i steps through texts in the same order as the values:
  // EXPECT_PRED2(IsLess, a, b) adds "  a evaluates to " and a's value, then the same for b. The
  // array reference's bound forces one text per value at compile time.
  std::size_t i = 0;
  ((text += "\n  ", text += texts[i++], text += " evaluates to ", print(text, values)), ...);
  return testing::AssertionFailure() << text;
}

// The failure of a PRED_FORMAT assertion: the predicate's own message.
testing::AssertionResult formatted(const testing::AssertionResult& result, const char* macro, const char* args);

}  // namespace harness::gtest_layer

namespace testing {

// Predicate-formatters for EXPECT_PRED_FORMAT2: a <= b or almost equal.
AssertionResult FloatLE(const char* a_text, const char* b_text, float a, float b);
AssertionResult DoubleLE(const char* a_text, const char* b_text, double a, double b);

// Compiles only when T1 and T2 are the same type.
template <class T1, class T2>
constexpr bool StaticAssertTypeEq() noexcept {
  // Fails at compile time when the template is instantiated; returning true lets a call stand in a
  // constant expression.
  static_assert(std::is_same_v<T1, T2>, "StaticAssertTypeEq: the two types differ");
  return true;
}

}  // namespace testing

// A fatal failure starts with `return`, as GoogleTest's: an ASSERT_, FAIL()
// or GTEST_SKIP() in a function that returns a value does not compile.
// (The failure has ended the test before the return is reached.)
#define GTEST_LAYER_RETURN_true return
#define GTEST_LAYER_RETURN_false
// FATAL is pasted onto GTEST_LAYER_RETURN_, so it must be the literal token true or false: true
// prefixes `return`, false prefixes nothing.
#define GTEST_LAYER_REPORT_(FATAL, TEXT) \
  GTEST_LAYER_RETURN_##FATAL ::harness::gtest_layer::Reporter(FATAL, TEXT) = ::testing::Message()

// Keeps an `else` after the macro from binding to the macro's own `if`.
#define GTEST_LAYER_BLOCKER_ \
  switch (0)                 \
  case 0:                    \
  default:

// RESULT: an AssertionResult whose message is the whole failure text.
#define GTEST_LAYER_ASSERT_(RESULT, FATAL)                                       \
  GTEST_LAYER_BLOCKER_                                                           \
  if (const ::testing::AssertionResult gtest_ar_ = (RESULT)) {                   \
  } else                                                                         \
    GTEST_LAYER_REPORT_(FATAL, gtest_ar_.message())

// The condition is taken as __VA_ARGS__, so commas outside parentheses, as in template arguments,
// stay in it; its whole source text is stringified for the message.
#define GTEST_LAYER_TRUTH_(EXPECTED, MACRO, FATAL, ...) \
  GTEST_LAYER_ASSERT_(::harness::gtest_layer::truth(EXPECTED, MACRO, #__VA_ARGS__, (__VA_ARGS__)), FATAL)

// EXPECTED false inverts the test, so EXPECT_FALSE passes when the value converts to false.
#define EXPECT_TRUE(...) GTEST_LAYER_TRUTH_(true, "EXPECT_TRUE", false, __VA_ARGS__)
#define EXPECT_FALSE(...) GTEST_LAYER_TRUTH_(false, "EXPECT_FALSE", false, __VA_ARGS__)
// The ASSERT forms pass FATAL true, which puts `return` before the report.
#define ASSERT_TRUE(...) GTEST_LAYER_TRUTH_(true, "ASSERT_TRUE", true, __VA_ARGS__)
#define ASSERT_FALSE(...) GTEST_LAYER_TRUTH_(false, "ASSERT_FALSE", true, __VA_ARGS__)

// A and B are each evaluated once, bound to const references of the comparison function; #A and #B
// keep their source text.
#define GTEST_LAYER_CMP_(HOW, MACRO, FATAL, A, B) \
  GTEST_LAYER_ASSERT_(::harness::gtest_layer::HOW(MACRO, #A, #B, A, B), FATAL)
// A false FATAL means no `return`, so the EXPECT_ forms also work in functions that return a
// value.
#define EXPECT_EQ(A, B) GTEST_LAYER_CMP_(cmp_eq, "EXPECT_EQ", false, A, B)
#define EXPECT_NE(A, B) GTEST_LAYER_CMP_(cmp_ne, "EXPECT_NE", false, A, B)
#define EXPECT_LT(A, B) GTEST_LAYER_CMP_(cmp_lt, "EXPECT_LT", false, A, B)
#define EXPECT_LE(A, B) GTEST_LAYER_CMP_(cmp_le, "EXPECT_LE", false, A, B)
#define EXPECT_GT(A, B) GTEST_LAYER_CMP_(cmp_gt, "EXPECT_GT", false, A, B)
#define EXPECT_GE(A, B) GTEST_LAYER_CMP_(cmp_ge, "EXPECT_GE", false, A, B)
#define ASSERT_EQ(A, B) GTEST_LAYER_CMP_(cmp_eq, "ASSERT_EQ", true, A, B)
#define ASSERT_NE(A, B) GTEST_LAYER_CMP_(cmp_ne, "ASSERT_NE", true, A, B)
#define ASSERT_LT(A, B) GTEST_LAYER_CMP_(cmp_lt, "ASSERT_LT", true, A, B)
#define ASSERT_LE(A, B) GTEST_LAYER_CMP_(cmp_le, "ASSERT_LE", true, A, B)
#define ASSERT_GT(A, B) GTEST_LAYER_CMP_(cmp_gt, "ASSERT_GT", true, A, B)
#define ASSERT_GE(A, B) GTEST_LAYER_CMP_(cmp_ge, "ASSERT_GE", true, A, B)
// The GTEST_ASSERT_ spellings are the same fatal comparisons.
#define GTEST_ASSERT_EQ(A, B) ASSERT_EQ(A, B)
#define GTEST_ASSERT_NE(A, B) ASSERT_NE(A, B)
#define GTEST_ASSERT_LT(A, B) ASSERT_LT(A, B)
#define GTEST_ASSERT_LE(A, B) ASSERT_LE(A, B)
#define GTEST_ASSERT_GT(A, B) ASSERT_GT(A, B)
#define GTEST_ASSERT_GE(A, B) ASSERT_GE(A, B)

// EQUAL chooses equality or inequality of the strings and CASE whether letter case is ignored; the
// argument types pick the narrow or wide overload.
#define GTEST_LAYER_STR_(EQUAL, CASE, MACRO, FATAL, A, B) \
  GTEST_LAYER_ASSERT_(::harness::gtest_layer::cmp_str(EQUAL, CASE, MACRO, #A, #B, A, B), FATAL)
#define EXPECT_STREQ(A, B) GTEST_LAYER_STR_(true, false, "EXPECT_STREQ", false, A, B)
#define EXPECT_STRNE(A, B) GTEST_LAYER_STR_(false, false, "EXPECT_STRNE", false, A, B)
#define EXPECT_STRCASEEQ(A, B) GTEST_LAYER_STR_(true, true, "EXPECT_STRCASEEQ", false, A, B)
#define EXPECT_STRCASENE(A, B) GTEST_LAYER_STR_(false, true, "EXPECT_STRCASENE", false, A, B)
#define ASSERT_STREQ(A, B) GTEST_LAYER_STR_(true, false, "ASSERT_STREQ", true, A, B)
#define ASSERT_STRNE(A, B) GTEST_LAYER_STR_(false, false, "ASSERT_STRNE", true, A, B)
#define ASSERT_STRCASEEQ(A, B) GTEST_LAYER_STR_(true, true, "ASSERT_STRCASEEQ", true, A, B)
#define ASSERT_STRCASENE(A, B) GTEST_LAYER_STR_(false, true, "ASSERT_STRCASENE", true, A, B)

// Both values are converted to TYPE first, so EXPECT_FLOAT_EQ(x, 0.1) compares x with 0.1 rounded
// to float.
#define GTEST_LAYER_FLOAT_(TYPE, MACRO, FATAL, A, B)                                                     \
  GTEST_LAYER_ASSERT_(::harness::gtest_layer::cmp_float(MACRO, #A, #B, static_cast<TYPE>(A), static_cast<TYPE>(B)), \
                      FATAL)
// FLOAT_EQ converts to float and DOUBLE_EQ to double, which also chooses the cmp_float overload.
#define EXPECT_FLOAT_EQ(A, B) GTEST_LAYER_FLOAT_(float, "EXPECT_FLOAT_EQ", false, A, B)
#define EXPECT_DOUBLE_EQ(A, B) GTEST_LAYER_FLOAT_(double, "EXPECT_DOUBLE_EQ", false, A, B)
#define ASSERT_FLOAT_EQ(A, B) GTEST_LAYER_FLOAT_(float, "ASSERT_FLOAT_EQ", true, A, B)
#define ASSERT_DOUBLE_EQ(A, B) GTEST_LAYER_FLOAT_(double, "ASSERT_DOUBLE_EQ", true, A, B)
// All three arguments are converted to double; D is passed as abs_error.
#define GTEST_LAYER_NEAR_(MACRO, FATAL, A, B, D)                                                            \
  GTEST_LAYER_ASSERT_(::harness::gtest_layer::cmp_near(MACRO, #A, #B, #D, static_cast<double>(A),         \
                                                         static_cast<double>(B), static_cast<double>(D)), \
                      FATAL)
#define EXPECT_NEAR(A, B, D) GTEST_LAYER_NEAR_("EXPECT_NEAR", false, A, B, D)
#define ASSERT_NEAR(A, B, D) GTEST_LAYER_NEAR_("ASSERT_NEAR", true, A, B, D)

// Exceptions: the statement runs once, in a lambda that returns the
// failure's text (empty when it did what was expected).
#define GTEST_LAYER_THROWS_(TEXT, FATAL, STATEMENT, HANDLERS, NONE)                                      \
  GTEST_LAYER_BLOCKER_                                                                                   \
  if (const ::std::string gtest_msg_ = [&]() -> ::std::string {                                          \
        try {                                                                                            \
          STATEMENT;                                                                                     \
        }                                                                                                \
        HANDLERS                                                                                         \
        return NONE;                                                                                     \
      }();                                                                                               \
      gtest_msg_.empty()) {                                                                              \
  } else                                                                                                 \
    GTEST_LAYER_REPORT_(FATAL, gtest_msg_.c_str())
// Describes the exception being handled, so it is used only inside the catch blocks below.
#define GTEST_LAYER_THREW_                                                                                \
  ::harness::check::detail::describe(::harness::check::detail::caught_exception())
// The TYPE handler comes first, so an exception of TYPE or of a class derived from it passes, and
// any other is described with the expected type. Falling out of the try reaches NONE: for
// EXPECT_THROW(f(), std::out_of_range) with f returning normally, the text is "EXPECT_THROW(f(),
// std::out_of_range) failed" then "  nothing was thrown, expected std::out_of_range".
#define GTEST_LAYER_THROW_(MACRO, FATAL, STATEMENT, TYPE)                                                 \
  GTEST_LAYER_THROWS_(MACRO, FATAL, STATEMENT,                                                           \
                      catch (const TYPE&) { return {}; } catch (...) {                                   \
                        return MACRO "(" #STATEMENT ", " #TYPE ") failed\n  threw " + GTEST_LAYER_THREW_ + \
                               ", expected " #TYPE;                                                      \
                      },                                                                                 \
                      MACRO "(" #STATEMENT ", " #TYPE ") failed\n  nothing was thrown, expected " #TYPE)
// Every exception passes, and its description is computed and discarded; only normal completion of
// the statement fails.
#define GTEST_LAYER_ANY_THROW_(MACRO, FATAL, STATEMENT)                                                  \
  GTEST_LAYER_THROWS_(MACRO, FATAL, STATEMENT, catch (...) {                                             \
    static_cast<void>(GTEST_LAYER_THREW_);                                                                \
    return {};                                                                                           \
  },                                                                                                     \
                      MACRO "(" #STATEMENT ") failed\n  nothing was thrown")
// NONE is the empty string, so normal completion passes, and any exception fails with its
// description.
#define GTEST_LAYER_NO_THROW_(MACRO, FATAL, STATEMENT) \
  GTEST_LAYER_THROWS_(MACRO, FATAL, STATEMENT,         \
                      catch (...) { return MACRO "(" #STATEMENT ") failed\n  threw " + GTEST_LAYER_THREW_; }, "")
// STATEMENT runs exactly once inside a lambda that captures by reference, so its effects on local
// variables remain visible after the macro.
#define EXPECT_THROW(STATEMENT, TYPE) GTEST_LAYER_THROW_("EXPECT_THROW", false, STATEMENT, TYPE)
#define ASSERT_THROW(STATEMENT, TYPE) GTEST_LAYER_THROW_("ASSERT_THROW", true, STATEMENT, TYPE)
#define EXPECT_ANY_THROW(STATEMENT) GTEST_LAYER_ANY_THROW_("EXPECT_ANY_THROW", false, STATEMENT)
#define ASSERT_ANY_THROW(STATEMENT) GTEST_LAYER_ANY_THROW_("ASSERT_ANY_THROW", true, STATEMENT)
#define EXPECT_NO_THROW(STATEMENT) GTEST_LAYER_NO_THROW_("EXPECT_NO_THROW", false, STATEMENT)
#define ASSERT_NO_THROW(STATEMENT) GTEST_LAYER_NO_THROW_("ASSERT_NO_THROW", true, STATEMENT)

// Predicates: PRED1 … PRED5 show each argument's value; PRED_FORMAT1 … 5
// show the predicate-formatter's own message.
#define GTEST_LAYER_PRED_(MACRO, FATAL, ARGS, TEXTS, P, ...) \
  GTEST_LAYER_ASSERT_(::harness::gtest_layer::predicate(MACRO, ARGS, TEXTS, P, __VA_ARGS__), FATAL)
// Expands to a braced list of the stringified arguments, which binds to predicate's array
// reference; written as a macro call, its commas stay inside parentheses while passed to
// GTEST_LAYER_PRED_.
#define GTEST_LAYER_TEXTS_(...) \
  { __VA_ARGS__ }
// ARGS is the text inside the head's parentheses: EXPECT_PRED1(IsEven, n) fails with
// "EXPECT_PRED1(IsEven, n) failed" and "  n evaluates to " followed by n's value.
#define EXPECT_PRED1(P, A) GTEST_LAYER_PRED_("EXPECT_PRED1", false, #P ", " #A, GTEST_LAYER_TEXTS_(#A), P, A)
#define ASSERT_PRED1(P, A) GTEST_LAYER_PRED_("ASSERT_PRED1", true, #P ", " #A, GTEST_LAYER_TEXTS_(#A), P, A)
#define EXPECT_PRED2(P, A, B) \
  GTEST_LAYER_PRED_("EXPECT_PRED2", false, #P ", " #A ", " #B, GTEST_LAYER_TEXTS_(#A, #B), P, A, B)
#define ASSERT_PRED2(P, A, B) \
  GTEST_LAYER_PRED_("ASSERT_PRED2", true, #P ", " #A ", " #B, GTEST_LAYER_TEXTS_(#A, #B), P, A, B)
#define EXPECT_PRED3(P, A, B, C)                                                                       \
  GTEST_LAYER_PRED_("EXPECT_PRED3", false, #P ", " #A ", " #B ", " #C, GTEST_LAYER_TEXTS_(#A, #B, #C), \
                    P, A, B, C)
#define ASSERT_PRED3(P, A, B, C)                                                                      \
  GTEST_LAYER_PRED_("ASSERT_PRED3", true, #P ", " #A ", " #B ", " #C, GTEST_LAYER_TEXTS_(#A, #B, #C), \
                    P, A, B, C)
#define EXPECT_PRED4(P, A, B, C, D)                                                                  \
  GTEST_LAYER_PRED_("EXPECT_PRED4", false, #P ", " #A ", " #B ", " #C ", " #D,                       \
                    GTEST_LAYER_TEXTS_(#A, #B, #C, #D), P, A, B, C, D)
#define ASSERT_PRED4(P, A, B, C, D)                                                                  \
  GTEST_LAYER_PRED_("ASSERT_PRED4", true, #P ", " #A ", " #B ", " #C ", " #D,                        \
                    GTEST_LAYER_TEXTS_(#A, #B, #C, #D), P, A, B, C, D)
#define EXPECT_PRED5(P, A, B, C, D, E)                                                               \
  GTEST_LAYER_PRED_("EXPECT_PRED5", false, #P ", " #A ", " #B ", " #C ", " #D ", " #E,               \
                    GTEST_LAYER_TEXTS_(#A, #B, #C, #D, #E), P, A, B, C, D, E)
#define ASSERT_PRED5(P, A, B, C, D, E)                                                               \
  GTEST_LAYER_PRED_("ASSERT_PRED5", true, #P ", " #A ", " #B ", " #C ", " #D ", " #E,                \
                    GTEST_LAYER_TEXTS_(#A, #B, #C, #D, #E), P, A, B, C, D, E)

// CALL is the formatter's own call; its AssertionResult is passed to formatted together with the
// macro name and the argument text.
#define GTEST_LAYER_PRED_FORMAT_(MACRO, FATAL, ARGS, CALL) \
  GTEST_LAYER_ASSERT_(::harness::gtest_layer::formatted(CALL, MACRO, ARGS), FATAL)
// With one argument the formatter receives (#A, A): the text, then the value.
#define EXPECT_PRED_FORMAT1(F, A) GTEST_LAYER_PRED_FORMAT_("EXPECT_PRED_FORMAT1", false, #F ", " #A, F(#A, A))
#define ASSERT_PRED_FORMAT1(F, A) GTEST_LAYER_PRED_FORMAT_("ASSERT_PRED_FORMAT1", true, #F ", " #A, F(#A, A))
// The formatter receives every argument's source text first, then the values, as in F(#A, #B, A,
// B); FloatLE and DoubleLE fit this two-argument form.
#define EXPECT_PRED_FORMAT2(F, A, B) \
  GTEST_LAYER_PRED_FORMAT_("EXPECT_PRED_FORMAT2", false, #F ", " #A ", " #B, F(#A, #B, A, B))
#define ASSERT_PRED_FORMAT2(F, A, B) \
  GTEST_LAYER_PRED_FORMAT_("ASSERT_PRED_FORMAT2", true, #F ", " #A ", " #B, F(#A, #B, A, B))
#define EXPECT_PRED_FORMAT3(F, A, B, C) \
  GTEST_LAYER_PRED_FORMAT_("EXPECT_PRED_FORMAT3", false, #F ", " #A ", " #B ", " #C, F(#A, #B, #C, A, B, C))
#define ASSERT_PRED_FORMAT3(F, A, B, C) \
  GTEST_LAYER_PRED_FORMAT_("ASSERT_PRED_FORMAT3", true, #F ", " #A ", " #B ", " #C, F(#A, #B, #C, A, B, C))
#define EXPECT_PRED_FORMAT4(F, A, B, C, D)                                       \
  GTEST_LAYER_PRED_FORMAT_("EXPECT_PRED_FORMAT4", false, #F ", " #A ", " #B ", " #C ", " #D, \
                           F(#A, #B, #C, #D, A, B, C, D))
#define ASSERT_PRED_FORMAT4(F, A, B, C, D)                                      \
  GTEST_LAYER_PRED_FORMAT_("ASSERT_PRED_FORMAT4", true, #F ", " #A ", " #B ", " #C ", " #D, \
                           F(#A, #B, #C, #D, A, B, C, D))
#define EXPECT_PRED_FORMAT5(F, A, B, C, D, E)                                              \
  GTEST_LAYER_PRED_FORMAT_("EXPECT_PRED_FORMAT5", false, #F ", " #A ", " #B ", " #C ", " #D ", " #E, \
                           F(#A, #B, #C, #D, #E, A, B, C, D, E))
#define ASSERT_PRED_FORMAT5(F, A, B, C, D, E)                                             \
  GTEST_LAYER_PRED_FORMAT_("ASSERT_PRED_FORMAT5", true, #F ", " #A ", " #B ", " #C ", " #D ", " #E, \
                           F(#A, #B, #C, #D, #E, A, B, C, D, E))

// Explicit outcomes.
#define ADD_FAILURE() ::harness::gtest_layer::Reporter(false, "Failed") = ::testing::Message()
// LINE is cast to unsigned and the column is 0. Being non-fatal it has no `return`, so it works in
// functions that return a value.
#define ADD_FAILURE_AT(FILE, LINE)                                                                       \
  ::harness::gtest_layer::Reporter(false, "Failed",                                                      \
                                   ::harness::support::SourcePlace(FILE, static_cast<unsigned>(LINE), 0)) = \
      ::testing::Message()
// Fatal: it starts with `return`, so it compiles only in functions returning void.
#define GTEST_FAIL() GTEST_LAYER_REPORT_(true, "Failed")
#define GTEST_SUCCEED() ::harness::gtest_layer::Succeeder() = ::testing::Message()
#define FAIL() GTEST_FAIL()
#define SUCCEED() GTEST_SUCCEED()
// The returned expression is the void result of Skipper's assignment, which never returns.
#define GTEST_SKIP() return ::harness::gtest_layer::Skipper() = ::testing::Message()

// A fatal failure in the statement has already ended the test, so these
// only run it.
#define EXPECT_NO_FATAL_FAILURE(STATEMENT) \
  do {                                     \
    STATEMENT;                             \
  } while (false)
// Adds no `return` and no check of its own, the same as the EXPECT form.
#define ASSERT_NO_FATAL_FAILURE(STATEMENT) EXPECT_NO_FATAL_FAILURE(STATEMENT)
