// doctest test cases as harness tests: suites, decorators and what the
// registration macros hand to the registry (registry.cpp, which also runs
// the decorated tests that doctest judges as a whole). Compiles as C++17
// and C++20.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "harness/check/printer.hpp"
#include "harness/check/report.hpp"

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

// doctest's customisation point for a value's text, which toString uses; a
// specialisation compiles and serves toString, while failed checks show
// values in the harness's own way.
template <typename T>
struct StringMaker {
  static String convert(const T& value) { return String(harness::check::to_text(value)); }
};

template <typename T>
String toString(const T& value) {
  return StringMaker<T>::convert(value);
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
  std::string name() const;
  // The harness's name, as harness-run gives it: "suite::name" in a suite.
  std::string harness_name() const;
  // Whether doctest judges the whole run rather than its failures alone.
  bool judged() const { return m_may_fail || m_should_fail || m_expected_failures > 0 || m_timeout > 0; }
};

// The suite that TEST_SUITE_BEGIN opened, for test cases outside a
// TEST_SUITE block.
TestSuite& global_suite();
// Makes `suite` the one TEST_SUITE_BEGIN opened; returns 0 for a static's initialiser.
int set_test_suite(const TestSuite& suite);

// Keeps the test case and registers it with the harness; returns 0.
int register_test(const TestCase& test);

// REGISTER_EXCEPTION_TRANSLATOR: Fn tried on the exception being handled,
// caught as its parameter's type, as doctest catches it.
// `translate` tried on the exception being handled, caught as an A.
template <class A>
bool translate_as(std::string& out, doctest::String (*translate)(A)) {
  try {
    throw;
  } catch (std::remove_reference_t<A>& error) {
    out = translate(error).str();
    return true;
  } catch (...) {
    return false;
  }
}

template <auto Fn>
bool translate_with(std::string& out) {
  return translate_as(out, Fn);
}

template <auto Fn>
int register_translator() {
  check::detail::add_exception_translator(&translate_with<Fn>);
  return 0;
}

// doctest::registerExceptionTranslator's functions, added while the tests
// run (a test may add one): tried after the static ones, under a lock.
// `function` is the user's function, as any function pointer type.
using AnyFunction = void (*)();
using RuntimeTranslator = bool (*)(std::string& out, AnyFunction function);
void add_runtime_translator(RuntimeTranslator translate, AnyFunction function);

template <class A>
bool translate_at_run_time(std::string& out, AnyFunction function) {
  return translate_as(out, reinterpret_cast<doctest::String (*)(A)>(function));
}

}  // namespace harness::doctest_layer

namespace doctest {

// Adds a translator while the program runs, as doctest allows (a test may
// call it); REGISTER_EXCEPTION_TRANSLATOR is the static form.
template <class A>
void registerExceptionTranslator(String (*translate)(A)) {
  harness::doctest_layer::add_runtime_translator(&harness::doctest_layer::translate_at_run_time<A>,
                                                 reinterpret_cast<harness::doctest_layer::AnyFunction>(translate));
}

// A floating-point value that a check tests for NaN: CHECK(doctest::IsNaN(x)),
// CHECK(!doctest::IsNaN(x)).
template <class F>
struct IsNaN {
  F value;
  bool flipped;
  IsNaN(F in, bool flip = false) : value(in), flipped(flip) {}  // NOLINT: implicit, as doctest's
  IsNaN<F> operator!() const { return {value, !flipped}; }
  operator bool() const { return std::isnan(value) != flipped; }  // NOLINT: implicit, as doctest's
};

template <class F>
struct StringMaker<IsNaN<F>> {
  static String convert(const IsNaN<F>& in) {
    return String((in.flipped ? "! IsNaN( " : "IsNaN( ") + harness::check::to_text(in.value) + " )");
  }
};

}  // namespace doctest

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
