// doctest's registration macros over the layer's registry: test cases,
// fixtures, suites, templated cases and subcases (the harness's sections).
#pragma once

#include <tuple>

#include "harness/check/section.hpp"
#include "harness/doctest_layer/registration.hpp"
#include "harness/support/unique_name.hpp"

// TestCase(...) * decorators reads `* "name" * doctest::skip()` left to right.
#define HARNESS_DT_REGISTER_(VAR, FUNC, DECORATORS)                                                        \
  static const int VAR [[maybe_unused]] = ::harness::doctest_layer::register_test(                        \
      ::harness::doctest_layer::TestCase(FUNC, __FILE__, static_cast<unsigned>(__LINE__),                 \
                                         harness_doctest_suite::current_suite()) *                         \
      DECORATORS)

// Declares the function first so its address can be registered before the body exists; the
// registration runs when the static int is initialized, and the macro ends on the function's head,
// so the braces the user writes after it become the body.
#define HARNESS_DT_TEST_CASE_(FUNC, DECORATORS)                              \
  static void FUNC();                                                        \
  HARNESS_DT_REGISTER_(HARNESS_CAT(FUNC, _registered), &FUNC, DECORATORS);   \
  static void FUNC()

// Each use gets a unique function name. DECORATORS is pasted without parentheses, so
// TEST_CASE("adds" * doctest::skip()) chains both onto the TestCase. The unqualified
// harness_doctest_suite::current_suite() resolves to the nearest enclosing suite namespace, so a
// case inside TEST_SUITE joins that suite.
#define DOCTEST_TEST_CASE(decorators) HARNESS_DT_TEST_CASE_(HARNESS_UNIQUE_ID(harness_dt_case_), decorators)

// The body is a member function of a class derived from the fixture, which
// is built afresh for every run (every subcase path).
#define HARNESS_DT_FIXTURE_(CLASS, FIXTURE, FUNC, DECORATORS)                  \
  namespace {                                                                  \
  struct CLASS : public FIXTURE {                                              \
    void harness_dt_body();                                                    \
  };                                                                           \
  void FUNC() {                                                                \
    CLASS fixture;                                                             \
    fixture.harness_dt_body();                                                 \
  }                                                                            \
  HARNESS_DT_REGISTER_(HARNESS_CAT(FUNC, _registered), &FUNC, DECORATORS);     \
  }                                                                            \
  void CLASS::harness_dt_body()

// Two unique names are drawn, one for the derived class and one for the runner function, and both
// sit in an anonymous namespace so that equal names in other files do not clash. The runner
// constructs the fixture on its own stack, so the fixture's constructor and destructor run around
// every body run and state from one run never reaches the next.
#define DOCTEST_TEST_CASE_FIXTURE(c, decorators)                                                     \
  HARNESS_DT_FIXTURE_(HARNESS_UNIQUE_ID(harness_dt_fixture_), c, HARNESS_UNIQUE_ID(harness_dt_case_), \
                      decorators)

// One test case per type, named "name<type>" with the type as the compiler
// spells it (doctest::toString<T>()).
#define HARNESS_DT_TEMPLATE_DEFINE_(DECORATORS, T, ITER, FUNC)                                            \
  template <typename T>                                                                                   \
  static void FUNC();                                                                                     \
  namespace {                                                                                             \
  template <typename Tuple>                                                                               \
  struct ITER;                                                                                            \
  template <typename... Types>                                                                            \
  struct ITER<std::tuple<Types...>> {                                                                     \
    ITER(const char* file, unsigned line) {                                                               \
      int index = 0;                                                                                      \
      (::harness::doctest_layer::register_test(                                                           \
           ::harness::doctest_layer::TestCase(&FUNC<Types>, file, line, harness_doctest_suite::current_suite(), \
                                              doctest::toString<Types>(), static_cast<int>(line) * 1000 + index++) * \
           DECORATORS),                                                                                   \
       ...);                                                                                              \
    }                                                                                                     \
  };                                                                                                      \
  }                                                                                                       \
  template <typename T>                                                                                   \
  static void FUNC()

// Defines a static object of the type-list iterator, whose constructor registers the cases during
// static initialization with this use's file and line. Only std::tuple arguments match the
// specialization, and the primary template is never defined, so any other type list fails to
// compile.
#define HARNESS_DT_TEMPLATE_INSTANTIATE_(ID, VAR, ...) \
  static const HARNESS_CAT(ID, _harness_dt_iter)<__VA_ARGS__> VAR [[maybe_unused]] { __FILE__, static_cast<unsigned>(__LINE__) }

#define DOCTEST_TEST_CASE_TEMPLATE_DEFINE(dec, T, id) \
  HARNESS_DT_TEMPLATE_DEFINE_(dec, T, HARNESS_CAT(id, _harness_dt_iter), HARNESS_UNIQUE_ID(harness_dt_template_))
// Takes the types themselves, e.g. TEST_CASE_TEMPLATE_INVOKE(my_id, int, char), and wraps them in
// a std::tuple.
#define DOCTEST_TEST_CASE_TEMPLATE_INVOKE(id, ...) \
  HARNESS_DT_TEMPLATE_INSTANTIATE_(id, HARNESS_UNIQUE_ID(harness_dt_types_), std::tuple<__VA_ARGS__>)
// Takes a type that already is a std::tuple, such as an alias of std::tuple<int, char>, and uses
// it as is.
#define DOCTEST_TEST_CASE_TEMPLATE_APPLY(id, ...) \
  HARNESS_DT_TEMPLATE_INSTANTIATE_(id, HARNESS_UNIQUE_ID(harness_dt_types_), __VA_ARGS__)

// ID names both the function and, with the suffix, its iterator. The define step only declares the
// function template, which lets the instantiation refer to it before this final head opens the
// body the user writes. Define and instantiation share one line, so all the listed types share it
// in their template ids.
#define HARNESS_DT_TEMPLATE_(DECORATORS, T, ID, ...)                                                 \
  HARNESS_DT_TEMPLATE_DEFINE_(DECORATORS, T, HARNESS_CAT(ID, _harness_dt_iter), ID);                  \
  HARNESS_DT_TEMPLATE_INSTANTIATE_(ID, HARNESS_CAT(ID, _types), std::tuple<__VA_ARGS__>);           \
  template <typename T>                                                                              \
  static void ID()
#define DOCTEST_TEST_CASE_TEMPLATE(dec, T, ...) \
  HARNESS_DT_TEMPLATE_(dec, T, HARNESS_UNIQUE_ID(harness_dt_template_), __VA_ARGS__)

// A namespace whose current_suite() the test cases inside it find first.
#define HARNESS_DT_TEST_SUITE_(DECORATORS, NS)                                        \
  namespace NS {                                                                      \
  namespace harness_doctest_suite {                                                   \
  [[maybe_unused]] static ::harness::doctest_layer::TestSuite& current_suite() {      \
    static ::harness::doctest_layer::TestSuite suite =                                \
        ::harness::doctest_layer::TestSuite() * DECORATORS;                           \
    return suite;                                                                     \
  }                                                                                   \
  }                                                                                   \
  }                                                                                   \
  namespace NS

// The namespace's name is unique to each use, so two suites with the same name are two separate
// TestSuite objects. The suite is a function-local static built with its decorators on its first
// call. Cases outside the namespace keep finding the outer current_suite().
#define DOCTEST_TEST_SUITE(decorators) HARNESS_DT_TEST_SUITE_(decorators, HARNESS_UNIQUE_ID(harness_dt_suite_))
// Within one file, statics initialize top to bottom, so set_test_suite runs before the
// registrations written below this line. The static_assert only absorbs the semicolon written
// after the macro.
#define DOCTEST_TEST_SUITE_BEGIN(decorators)                                                      \
  static const int HARNESS_UNIQUE_ID(harness_dt_suite_begin_) [[maybe_unused]] =                 \
      ::harness::doctest_layer::set_test_suite(::harness::doctest_layer::TestSuite() * decorators); \
  static_assert(true, "")
// Resets to a default TestSuite after the cases above have registered; the alias declaration takes
// the user's semicolon.
#define DOCTEST_TEST_SUITE_END                                                          \
  static const int HARNESS_UNIQUE_ID(harness_dt_suite_end_) [[maybe_unused]] =         \
      ::harness::doctest_layer::set_test_suite(::harness::doctest_layer::TestSuite()); \
  using HARNESS_UNIQUE_ID(harness_dt_semicolon_) = int

// Subcases are the harness's sections: the body runs once per leaf path.
// A subcase met again in the pass that entered it (in a loop) runs again,
// as in doctest.
#define DOCTEST_SUBCASE(name) HARNESS_DT_SUBCASE_(HARNESS_UNIQUE_ID(harness_dt_subcase_), name)
// The Section lives in the if's init-statement, so it stays alive through the subcase body and is
// destroyed when the if statement ends. Its conversion to bool decides whether the body runs on
// this pass.
#define HARNESS_DT_SUBCASE_(ID, name) \
  if (const ::harness::check::detail::Section ID{name, ::harness::check::detail::Revisit::Enter}; ID)

// The prefix joins the name by literal concatenation, so the argument must start with a string
// literal.
#define DOCTEST_SCENARIO(name) DOCTEST_TEST_CASE("  Scenario: " name)
#define DOCTEST_SCENARIO_TEMPLATE(name, T, ...) DOCTEST_TEST_CASE_TEMPLATE("  Scenario: " name, T, __VA_ARGS__)
#define DOCTEST_SCENARIO_TEMPLATE_DEFINE(name, T, id) DOCTEST_TEST_CASE_TEMPLATE_DEFINE("  Scenario: " name, T, id)
// Each prefix is padded to ten characters, so the colons line up in one column.
#define DOCTEST_GIVEN(name) DOCTEST_SUBCASE("   Given: " name)
#define DOCTEST_WHEN(name) DOCTEST_SUBCASE("    When: " name)
#define DOCTEST_AND_WHEN(name) DOCTEST_SUBCASE("And when: " name)
#define DOCTEST_THEN(name) DOCTEST_SUBCASE("    Then: " name)
#define DOCTEST_AND_THEN(name) DOCTEST_SUBCASE("     And: " name)

// The type's name in templated test cases' names.
#define DOCTEST_TYPE_TO_STRING_AS(str, ...)    \
  namespace doctest {                          \
  template <>                                  \
  inline String toString<__VA_ARGS__>() {      \
    return str;                                \
  }                                            \
  }                                            \
  static_assert(true, "")
// Stringizes the type as written in the call, e.g. TYPE_TO_STRING(std::vector<int>) names its
// cases "name<std::vector<int>>".
#define DOCTEST_TYPE_TO_STRING(...) DOCTEST_TYPE_TO_STRING_AS(#__VA_ARGS__, __VA_ARGS__)

// Out of scope in process: a reporter or listener needs doctest's own run.
#define DOCTEST_REGISTER_REPORTER(name, priority, reporter) \
  static_assert(sizeof(reporter) == 0, "doctest reporters (REGISTER_REPORTER) are not available in process: run the doctest-built executable under harness-run")
// As with reporters, sizeof of any complete type is never 0, so each use stops compilation with
// the message.
#define DOCTEST_REGISTER_LISTENER(name, priority, reporter) \
  static_assert(sizeof(reporter) == 0, "doctest listeners (REGISTER_LISTENER) are not available in process: run the doctest-built executable under harness-run")
// The function names exceptions of its parameter's type wherever the
// harness describes one: a test's unexpected exception, THROWS_WITH.
#define DOCTEST_REGISTER_EXCEPTION_TRANSLATOR(signature) \
  HARNESS_DT_TRANSLATOR_(HARNESS_UNIQUE_ID(harness_dt_translator_), signature)
// Declares the translator, registers its address as a template argument while statics initialize,
// then ends on the function's head so the user's braces become its body. signature is its one
// parameter, e.g. const std::runtime_error& e.
#define HARNESS_DT_TRANSLATOR_(ID, signature)                                                   \
  static doctest::String ID(signature);                                                          \
  [[maybe_unused]] static const int HARNESS_CAT(ID, _registered) =                               \
      ::harness::doctest_layer::register_translator<&ID>();                                      \
  static doctest::String ID(signature)

#ifndef DOCTEST_CONFIG_NO_SHORT_MACRO_NAMES
// The short names exist only while DOCTEST_CONFIG_NO_SHORT_MACRO_NAMES is undefined, and each
// forwards unchanged to its DOCTEST_ form.
#define TEST_CASE(name) DOCTEST_TEST_CASE(name)
#define TEST_CASE_FIXTURE(c, name) DOCTEST_TEST_CASE_FIXTURE(c, name)
#define TEST_CASE_TEMPLATE(name, T, ...) DOCTEST_TEST_CASE_TEMPLATE(name, T, __VA_ARGS__)
#define TEST_CASE_TEMPLATE_DEFINE(name, T, id) DOCTEST_TEST_CASE_TEMPLATE_DEFINE(name, T, id)
#define TEST_CASE_TEMPLATE_INVOKE(id, ...) DOCTEST_TEST_CASE_TEMPLATE_INVOKE(id, __VA_ARGS__)
#define TEST_CASE_TEMPLATE_APPLY(id, ...) DOCTEST_TEST_CASE_TEMPLATE_APPLY(id, __VA_ARGS__)
#define SUBCASE(name) DOCTEST_SUBCASE(name)
#define TEST_SUITE(decorators) DOCTEST_TEST_SUITE(decorators)
#define TEST_SUITE_BEGIN(name) DOCTEST_TEST_SUITE_BEGIN(name)
#define TEST_SUITE_END DOCTEST_TEST_SUITE_END
#define SCENARIO(name) DOCTEST_SCENARIO(name)
#define SCENARIO_TEMPLATE(name, T, ...) DOCTEST_SCENARIO_TEMPLATE(name, T, __VA_ARGS__)
#define SCENARIO_TEMPLATE_DEFINE(name, T, id) DOCTEST_SCENARIO_TEMPLATE_DEFINE(name, T, id)
#define GIVEN(name) DOCTEST_GIVEN(name)
#define WHEN(name) DOCTEST_WHEN(name)
#define AND_WHEN(name) DOCTEST_AND_WHEN(name)
#define THEN(name) DOCTEST_THEN(name)
#define AND_THEN(name) DOCTEST_AND_THEN(name)
#define TYPE_TO_STRING_AS(str, ...) DOCTEST_TYPE_TO_STRING_AS(str, __VA_ARGS__)
#define TYPE_TO_STRING(...) DOCTEST_TYPE_TO_STRING(__VA_ARGS__)
#define REGISTER_REPORTER(name, priority, reporter) DOCTEST_REGISTER_REPORTER(name, priority, reporter)
#define REGISTER_LISTENER(name, priority, reporter) DOCTEST_REGISTER_LISTENER(name, priority, reporter)
#define REGISTER_EXCEPTION_TRANSLATOR(signature) DOCTEST_REGISTER_EXCEPTION_TRANSLATOR(signature)
#endif
