// Reporting the assertions' failures, and the comparisons that are the same
// for every type (strings, floating point).
#include <cctype>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

#include "harness/check/skip.hpp"
#include "harness/gtest_layer/assertions.hpp"
#include "harness/gtest_layer/state.hpp"
#include "harness/gtest_layer/test.hpp"
#include <cstdio>

namespace harness::gtest_layer {

// Non-null only while run_captured collects on this thread; report() checks it first.
Capture*& current_capture() {
  thread_local Capture* capture = nullptr;  // owned by this thread
  return capture;
}

TestState& current_state() {
  thread_local TestState state;  // owned by this thread
  return state;
}

const void* current_param() { return current_state().param; }

// Saves the thread's previous state for the destructor, then starts this test with no failures and
// the recipe's parameter.
CurrentTest::CurrentTest(const TestRecipe& recipe) : saved_(current_state()) {
  current_state() = TestState{false, false, false, recipe.param, &recipe};
}

void report(bool fatal, support::SourcePlace where, std::string_view text) {
  if (Capture* capture = current_capture()) {
    // Set-up code's failures are kept as text with their place, "file.cc:12: ...", since they
    // belong to no one test.
    capture->failures.push_back(std::string(where.file_name()) + ":" + std::to_string(where.line()) + ": " +
                                std::string(text));
    // A fatal failure ends only the set-up code, because run_captured catches SetUpAborted.
    if (fatal) throw SetUpAborted{};
    return;
  }
  TestState& state = current_state();
  state.failed = true;
  // fatal stays set once any fatal failure has happened; HasFatalFailure reads it.
  state.fatal = state.fatal || fatal;
  check::report_failure(where, text, fatal ? check::Severity::Require : check::Severity::Check);
}

void Reporter::operator=(const testing::Message& message) const {
  std::string text = text_;
  const std::string extra = message.GetString();
  // A bare "Failed" followed by the message "x" reads "Failed\n  x"; any other text gets the
  // message below it as "note: x".
  if (!extra.empty()) text += (text.find('\n') == std::string::npos && text == "Failed" ? "\n  " : "\n  note: ") + extra;
  report(fatal_, where_, text);
}

void Skipper::operator=(const testing::Message& message) const {
  // Set before skip_now, so IsSkipped is true from then on for this test.
  current_state().skipped = true;
  check::detail::skip_now(where_, message.GetString());
}

testing::AssertionResult truth_of(bool expected, const char* macro, const char* text, bool value, const char* reason) {
  // Passes when value equals expected; otherwise the message shows the value and, when one is
  // given, the reason.
  if (value == expected) return testing::AssertionSuccess();
  std::string failure = head(macro, text);
  failure += value ? "\n  with: true" : "\n  with: false";
  if (reason != nullptr && *reason != '\0') failure += std::string("\n  ") + reason;
  return testing::AssertionFailure() << failure;
}

namespace {

// A character's code with an ASCII letter made lower case.
unsigned long folded(unsigned long c) {
  // Only codes below 128 reach tolower, so wide characters and bytes above ASCII are compared
  // unchanged.
  return c < 128 ? static_cast<unsigned long>(std::tolower(static_cast<int>(c))) : c;
}

template <class Char>
bool same_text(const Char* a, const Char* b, bool ignore_case) {
  // A null string equals only another null.
  if (a == nullptr || b == nullptr) return a == b;
  for (;; ++a, ++b) {
    auto x = static_cast<unsigned long>(*a);
    auto y = static_cast<unsigned long>(*b);
    if (ignore_case) {
      x = folded(x);
      y = folded(y);
    }
    if (x != y) return false;
    // The characters matched, so a zero here means both strings ended together.
    if (x == 0) return true;
  }
}

template <class Char>
testing::AssertionResult str_result(bool equal, bool ignore_case, const char* macro, const char* a_text,
                                    const char* b_text, const Char* a, const Char* b) {
  // equal true asks for the same text and false for different text; the result passes when
  // sameness matches what was asked.
  if (same_text(a, b, ignore_case) == equal) return testing::AssertionSuccess();
  std::string text = head(macro, std::string(a_text) + ", " + b_text);
  text += "\n  with: ";
  print(text, a);
  text += equal ? " == " : " != ";
  print(text, b);
  if (ignore_case) text += " (ignoring case)";
  return testing::AssertionFailure() << text;
}

// The distance in representable values, as sign-and-magnitude integers
// mapped onto one ordered range.
template <class Float, class Bits>
bool within_4_ulps(Float a, Float b) {
  // NaN is never within any distance, even of itself.
  if (std::isnan(a) || std::isnan(b)) return false;
  // Maps each value onto one ordered unsigned range: positives get the top bit set and negatives
  // are negated. For float, 1.0f (0x3F800000) maps to 0xBF800000 and the next float to 0xBF800001,
  // a distance of 1; +0.0 and -0.0 both map to 0x80000000, a distance of 0.
  const auto biased = [](Float x) {
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    constexpr Bits sign = Bits(1) << (sizeof(Bits) * 8 - 1);
    return (bits & sign) != 0 ? ~bits + 1 : sign | bits;
  };
  const Bits x = biased(a);
  const Bits y = biased(b);
  return (x >= y ? x - y : y - x) <= 4;
}

template <class Float, class Bits>
testing::AssertionResult float_result(const char* macro, const char* a_text, const char* b_text, Float a, Float b) {
  if (within_4_ulps<Float, Bits>(a, b)) return testing::AssertionSuccess();
  std::string text = head(macro, std::string(a_text) + ", " + b_text);
  text += "\n  with: ";
  print(text, a);
  text += " == ";
  print(text, b);
  text += " (not within 4 ULPs)";
  return testing::AssertionFailure() << text;
}

}  // namespace

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // Different lengths never match; equal lengths compare byte by byte with ASCII letters folded.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (folded(static_cast<unsigned char>(a[i])) != folded(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

testing::AssertionResult cmp_str(bool equal, bool ignore_case, const char* macro, const char* a_text,
                                 const char* b_text, const char* a, const char* b) {
  return str_result(equal, ignore_case, macro, a_text, b_text, a, b);
}

testing::AssertionResult cmp_str(bool equal, bool ignore_case, const char* macro, const char* a_text,
                                 const char* b_text, const wchar_t* a, const wchar_t* b) {
  if (same_text(a, b, ignore_case) == equal) return testing::AssertionSuccess();
  // Wide strings are not printed; the message says only whether they differ.
  return testing::AssertionFailure() << head(macro, std::string(a_text) + ", " + b_text) +
                                            "\n  with: wide strings that " + (equal ? "differ" : "are equal");
}

testing::AssertionResult cmp_float(const char* macro, const char* a_text, const char* b_text, float a, float b) {
  // Bits has the float's width: 32 bits for float, 64 for double.
  return float_result<float, std::uint32_t>(macro, a_text, b_text, a, b);
}

testing::AssertionResult cmp_float(const char* macro, const char* a_text, const char* b_text, double a, double b) {
  return float_result<double, std::uint64_t>(macro, a_text, b_text, a, b);
}

testing::AssertionResult cmp_near(const char* macro, const char* a_text, const char* b_text, const char* d_text,
                                  double a, double b, double abs_error) {
  const double diff = std::fabs(a - b);
  // A NaN in a, b or abs_error makes this comparison false, so the check fails.
  if (diff <= abs_error) return testing::AssertionSuccess();
  std::string text = head(macro, std::string(a_text) + ", " + b_text + ", " + d_text);
  text += "\n  with: the difference between ";
  print(text, a);
  text += " and ";
  print(text, b);
  text += " is ";
  print(text, diff);
  text += ", more than ";
  print(text, abs_error);
  return testing::AssertionFailure() << text;
}

testing::AssertionResult formatted(const testing::AssertionResult& result, const char* macro, const char* args) {
  // A passing predicate-format result drops its message; a failing one gets the macro's heading
  // with its own message under it.
  if (result) return testing::AssertionSuccess();
  std::string text = head(macro, args);
  // An empty message adds no line.
  if (*result.message() != '\0') text += std::string("\n  ") + result.message();
  return testing::AssertionFailure() << text;
}

}  // namespace harness::gtest_layer

namespace testing {

namespace {
template <class Float, class Bits>
AssertionResult float_le(const char* a_text, const char* b_text, Float a, Float b) {
  // a < b passes outright; otherwise a and b must be within 4 ULPs, so a value just above b still
  // passes. NaN fails both tests.
  if (a < b || harness::gtest_layer::within_4_ulps<Float, Bits>(a, b)) return AssertionSuccess();
  std::string text = std::string(a_text) + " <= " + b_text + " does not hold: ";
  harness::gtest_layer::print(text, a);
  text += " > ";
  harness::gtest_layer::print(text, b);
  return AssertionFailure() << text;
}
}  // namespace

AssertionResult FloatLE(const char* a_text, const char* b_text, float a, float b) {
  return float_le<float, std::uint32_t>(a_text, b_text, a, b);
}
AssertionResult DoubleLE(const char* a_text, const char* b_text, double a, double b) {
  return float_le<double, std::uint64_t>(a_text, b_text, a, b);
}

// Reads the thread's TestState, so it sees only the test running on the calling thread.
bool Test::HasFatalFailure() { return harness::gtest_layer::current_state().fatal; }
bool Test::HasNonfatalFailure() {
  const auto& state = harness::gtest_layer::current_state();
  // Nonfatal means failures so far but none fatal; a single fatal failure makes this false even
  // after nonfatal ones.
  return state.failed && !state.fatal;
}
bool Test::HasFailure() { return harness::gtest_layer::current_state().failed; }
bool Test::IsSkipped() { return harness::gtest_layer::current_state().skipped; }

void Test::RecordProperty(const std::string& key, const std::string& value) {
  // Written to standard output as "property key = value".
  std::fputs(("property " + key + " = " + value + "\n").c_str(), stdout);
}
// The number is written as its decimal text.
void Test::RecordProperty(const std::string& key, long long value) { RecordProperty(key, std::to_string(value)); }

std::string ScopedTrace::trace_text(const char* file, int line, const std::string& message) {
  return std::string(file) + ":" + std::to_string(line) + ": " + message;
}

}  // namespace testing
