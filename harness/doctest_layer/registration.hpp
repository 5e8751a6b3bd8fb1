// doctest test cases as harness tests: suites, decorators, the registry the
// layer's own main filters and lists, and the run of a decorated test, which
// doctest judges as a whole (may_fail, should_fail, expected_failures,
// timeout). Compiles as C++17 and C++20.
#pragma once

#include <chrono>
#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "harness/check/test_body.hpp"
#include "harness/harness.hpp"

namespace doctest {

// doctest's text type, as StringMaker specialisations and toString<T>()
// return it.
class String {
 public:
  String() = default;
  String(const char* text) : text_(text != nullptr ? text : "") {}  // NOLINT: implicit, as doctest's
  String(std::string text) : text_(std::move(text)) {}             // NOLINT
  String(const char* text, std::size_t size) : text_(text, size) {}

  const char* c_str() const { return text_.c_str(); }
  std::size_t size() const { return text_.size(); }
  std::size_t length() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  const std::string& str() const { return text_; }
  String& operator+=(const String& other) {
    text_ += other.text_;
    return *this;
  }
  friend String operator+(String left, const String& right) { return left += right; }
  friend bool operator==(const String& a, const String& b) { return a.text_ == b.text_; }
  friend bool operator!=(const String& a, const String& b) { return a.text_ != b.text_; }
  friend bool operator<(const String& a, const String& b) { return a.text_ < b.text_; }

 private:
  std::string text_;
};

// The name of type T as the compiler spells it, which doctest puts after a
// templated test case's name; DOCTEST_TYPE_TO_STRING specialises it.
template <typename T>
String toString() {
  // "doctest::String doctest::toString() [with T = TYPE]" (g++; clang has "[T = TYPE]").
  const std::string_view text = __PRETTY_FUNCTION__;
  const std::size_t begin = text.find('=') + 2;
  return String(std::string(text.substr(begin, text.size() - begin - 1)));
}

template <typename T>
String toString(const T& value) {
  return String(harness::check::to_text(value));
}

}  // namespace doctest

template <>
struct harness::check::Printer<doctest::String> {
  static void print(std::string& out, const doctest::String& value) { detail::append_quoted(out, value.str()); }
};

namespace harness::doctest_layer {

// What a test suite gives its test cases, and what their decorators set.
struct TestSuite {
  const char* m_test_suite = "";
  const char* m_description = "";
  bool m_skip = false;
  bool m_no_breaks = false;
  bool m_no_output = false;
  bool m_may_fail = false;
  bool m_should_fail = false;
  int m_expected_failures = 0;
  double m_timeout = 0;

  TestSuite& operator*(const char* name) {
    m_test_suite = name;
    return *this;
  }
  template <class Decorator>
  TestSuite& operator*(const Decorator& decorator) {
    decorator.fill(*this);
    return *this;
  }
};

using TestFunction = void (*)();

// One test case: TestCase(...) * "name" * decorators, as the macros build it.
struct TestCase : TestSuite {
  TestFunction m_test = nullptr;
  const char* m_file = "";
  unsigned m_line = 0;
  const char* m_name = "";
  std::string m_type;  // a templated case's type, "" otherwise
  int m_template_id = -1;
  // The next test case of the same harness name (a type listed twice), run
  // after this one within the one harness test; set at registration.
  TestCase* m_same_name = nullptr;

  TestCase(TestFunction test, const char* file, unsigned line, const TestSuite& suite, std::string type = {},
           int template_id = -1)
      : TestSuite(suite), m_test(test), m_file(file), m_line(line), m_type(std::move(type)),
        m_template_id(template_id) {}
  TestCase(TestFunction test, const char* file, unsigned line, const TestSuite& suite, const doctest::String& type,
           int template_id)
      : TestCase(test, file, line, suite, type.str(), template_id) {}

  TestCase& operator*(const char* name) {
    m_name = name;
    return *this;
  }
  template <class Decorator>
  TestCase& operator*(const Decorator& decorator) {
    decorator.fill(*this);
    return *this;
  }

  // The name doctest lists: "name", or "name<type>" for a templated case.
  std::string name() const { return m_template_id == -1 ? std::string(m_name) : m_name + ("<" + m_type + ">"); }
  // The harness's name, as harness-run gives it: "suite::name" in a suite.
  std::string harness_name() const {
    const std::string_view suite = m_test_suite;
    return suite.empty() ? name() : std::string(suite) + "::" + name();
  }
  // Whether doctest judges the whole run rather than its failures alone.
  bool judged() const { return m_may_fail || m_should_fail || m_expected_failures > 0 || m_timeout > 0; }
};

// The registered test cases, in registration order. Owner: register_test,
// at static initialisation; read-only once main runs, so unlocked.
inline std::deque<TestCase>& registered_cases() {
  static std::deque<TestCase> cases;
  return cases;
}

// The suite that TEST_SUITE_BEGIN opened, for test cases outside a
// TEST_SUITE block. Owner: set_test_suite, at static initialisation.
inline TestSuite& global_suite() {
  static TestSuite suite;
  return suite;
}

inline int set_test_suite(const TestSuite& suite) {
  global_suite() = suite;
  return 0;
}

// The failed checks of the judged test running on this thread, or null.
inline int*& failed_assert_counter() {
  thread_local int* counter = nullptr;
  return counter;
}

// Counts failed checks on this thread while it lives.
class FailedAsserts {
 public:
  FailedAsserts() : previous_(failed_assert_counter()) { failed_assert_counter() = &count_; }
  ~FailedAsserts() { failed_assert_counter() = previous_; }
  FailedAsserts(const FailedAsserts&) = delete;
  FailedAsserts& operator=(const FailedAsserts&) = delete;
  int count() const { return count_; }

 private:
  int count_ = 0;
  int* previous_;
};

inline void call_case(const void* context) { static_cast<const TestCase*>(context)->m_test(); }

// A decorated test runs all its subcases in one go, then is judged as
// doctest judges it: should_fail passes only when it failed, may_fail
// whatever happened, expected_failures(n) when exactly n checks failed; a
// timeout fails a test that took longer, even one that finished.
inline void run_judged(const TestCase& test) {
  const FailedAsserts failed_asserts;
  std::exception_ptr failure;
  std::string failure_text;
  const auto start = std::chrono::steady_clock::now();
  try {
    harness::check::run_test_body(&call_case, &test, harness::platform::PanicLocation{test.m_file, test.m_line, 0});
  } catch (const harness::platform::Panic& panic) {
    failure = std::current_exception();
    failure_text = panic.message();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool timed_out = test.m_timeout > 0 && seconds > test.m_timeout;
  const bool failed = failure != nullptr || timed_out;
  std::string why;
  if (test.m_should_fail) {
    if (failed) return;
    why = "passed, but is decorated should_fail";
  } else if (failed && test.m_may_fail) {
    return;
  } else if (test.m_expected_failures > 0) {
    if (failed_asserts.count() == test.m_expected_failures) return;
    why = "failed " + std::to_string(failed_asserts.count()) + " checks, not exactly its expected_failures(" +
          std::to_string(test.m_expected_failures) + ")";
  } else if (!failed) {
    return;
  } else if (!timed_out) {
    std::rethrow_exception(failure);
  }
  if (timed_out)
    why = (why.empty() ? "" : why + "\n") + "took " + harness::check::to_text(seconds) +
          " s, longer than its timeout decorator allows (" + harness::check::to_text(test.m_timeout) + " s)";
  // The failures themselves were reported when they happened; the verdict
  // names them again under its reason.
  if (!failure_text.empty()) why += "\n" + failure_text;
  harness::check::report_failure(support::SourcePlace(test.m_file, test.m_line, 0), why, check::Severity::Require);
}

inline void run_case(const void* context) {
  for (const auto* test = static_cast<const TestCase*>(context); test != nullptr; test = test->m_same_name) {
    if (test->judged()) {
      run_judged(*test);
    } else {
      test->m_test();
    }
  }
}

// Keeps the test case and registers it with the harness.
inline int register_test(const TestCase& test) {
  // doctest keeps one of two registrations alike in line, name, file and
  // template id (a type listed twice on one line). Owner: this function,
  // at static initialisation.
  static std::set<std::tuple<unsigned, std::string, std::string, int>> seen;
  if (!seen.emplace(test.m_line, test.name(), test.m_file, test.m_template_id).second) return 0;
  registered_cases().push_back(test);
  TestCase& kept = registered_cases().back();
  // A name the harness has already: that test runs this case too, as
  // harness-run runs both under the one name.
  static std::map<std::string, TestCase*> by_name;
  const auto [named, added] = by_name.emplace(kept.harness_name(), &kept);
  if (!added) {
    TestCase* last = named->second;
    while (last->m_same_name != nullptr) last = last->m_same_name;
    last->m_same_name = &kept;
    return 0;
  }
  entry::TestAttrs attrs;
  attrs.ignore = kept.m_skip;
  if (kept.m_timeout > 0) {
    // The harness stops waiting at the limit, so a hang fails too; a test
    // that finishes late is failed by run_judged, as doctest fails it.
    attrs.timeout_ms = static_cast<std::uint64_t>(std::ceil(kept.m_timeout * 1000.0));
    if (attrs.timeout_ms == 0) attrs.timeout_ms = 1;
  }
  entry::detail::register_case(kept.harness_name(), &run_case, &kept,
                               support::SourcePlace(kept.m_file, kept.m_line, 0), attrs);
  return 0;
}

}  // namespace harness::doctest_layer

// The suite of test cases outside any TEST_SUITE block; a TEST_SUITE block
// declares its own in its namespace, which unqualified lookup finds first.
namespace harness_doctest_suite {
inline harness::doctest_layer::TestSuite& current_suite() { return harness::doctest_layer::global_suite(); }
}  // namespace harness_doctest_suite

namespace doctest {

// The decorators: TEST_CASE("name" * doctest::skip() * doctest::timeout(0.5)).
#define HARNESS_DT_DECORATOR_(NAME, TYPE, DEFAULT)              \
  struct NAME {                                                 \
    TYPE data;                                                  \
    NAME(TYPE in = DEFAULT) : data(in) {} /* NOLINT: implicit */ \
    template <class State>                                      \
    void fill(State& state) const {                             \
      state.m_##NAME = data;                                    \
    }                                                           \
  }
HARNESS_DT_DECORATOR_(test_suite, const char*, "");
HARNESS_DT_DECORATOR_(description, const char*, "");
HARNESS_DT_DECORATOR_(skip, bool, true);
HARNESS_DT_DECORATOR_(no_breaks, bool, true);
HARNESS_DT_DECORATOR_(no_output, bool, true);
HARNESS_DT_DECORATOR_(timeout, double, 0);
HARNESS_DT_DECORATOR_(may_fail, bool, true);
HARNESS_DT_DECORATOR_(should_fail, bool, true);
HARNESS_DT_DECORATOR_(expected_failures, int, 0);
#undef HARNESS_DT_DECORATOR_

}  // namespace doctest
