// Registering Catch2 test cases: each becomes a harness test of the same
// name, and the layer keeps its tags so that the command line's test filters
// and listings can see them. Tags decide the test's attributes: hidden tags
// make it ignored, [!shouldfail] makes it a test that must fail. The
// functions live in registry.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "harness/catch2_layer/macros.hpp"
#include "harness/support/source_place.hpp"

namespace Catch {

// A test case's name and tags as TEST_CASE takes them.
struct NameAndTags {
  NameAndTags(std::string_view name = {}, std::string_view tags = {}) : name_(name), tags_(tags) {}
  std::string_view name_;
  std::string_view tags_;
};

// Where Catch2's own macros say they stand (CATCH_INTERNAL_LINEINFO).
struct SourceLineInfo {
  const char* file;
  std::size_t line;
};

}  // namespace Catch

namespace harness::catch2_layer {

// `text` with A-Z in lower case.
std::string lower(std::string_view text);

// A test case's tags, as Catch2 reads "[a][.b][!mayfail]".
struct Tags {
  std::vector<std::string> spelled;  // as written, sorted, as listings show them
  std::vector<std::string> lowered;  // the same in lower case, what test filters match
  bool hidden = false;
  bool may_fail = false;
  bool should_fail = false;
};

Tags parse_tags(std::string_view text);

// One registered test case, as test filters and listings see it.
struct TestEntry {
  std::string name;
  Tags tags;
  support::SourcePlace where;
};

// Every Catch2 test case, in registration order. Owner: static
// initialisation writes, the main thread reads before the run; no lock.
std::vector<TestEntry>& test_entries();

// Registers a harness test `name` (an empty one becomes "Anonymous test
// case N") whose body runs `body` as Catch2 runs a test case's body.
void register_test(std::string name, std::string_view tag_text, void (*body)(), support::SourcePlace where);

// TEST_CASE's registration: the name and tags, the body, the place.
struct AutoReg {
  AutoReg(void (*body)(), const Catch::NameAndTags& name_and_tags,
          support::SourcePlace where = support::SourcePlace::current());
};

}  // namespace harness::catch2_layer

#define HARNESS_C2_TEST_CASE(...) HARNESS_C2_TEST_CASE_(HARNESS_C2_ID(harness_c2_test_), __VA_ARGS__)
#define HARNESS_C2_TEST_CASE_(ID, ...)                                                     \
  static void ID();                                                                        \
  static const ::harness::catch2_layer::AutoReg HARNESS_CAT(ID, _registrar){&ID, ::Catch::NameAndTags{__VA_ARGS__}}; \
  static void ID()

// The body is a member of a class derived from CLASS, made afresh for each
// pass, so it reaches the fixture's protected members.
#define HARNESS_C2_TEST_CASE_METHOD(CLASS, ...) \
  HARNESS_C2_TEST_CASE_METHOD_(HARNESS_C2_ID(harness_c2_method_), CLASS, __VA_ARGS__)
#define HARNESS_C2_TEST_CASE_METHOD_(ID, CLASS, ...)                                       \
  namespace {                                                                              \
  struct ID : CLASS {                                                                      \
    void test();                                                                           \
  };                                                                                       \
  void HARNESS_CAT(ID, _run)() {                                                           \
    ID fixture;                                                                            \
    fixture.test();                                                                        \
  }                                                                                        \
  const ::harness::catch2_layer::AutoReg HARNESS_CAT(ID, _registrar){&HARNESS_CAT(ID, _run), \
                                                                     ::Catch::NameAndTags{__VA_ARGS__}}; \
  }                                                                                        \
  void ID::test()

// METHOD_AS_TEST_CASE(Class::method, name, tags): a default-made Class runs it.
#define HARNESS_C2_METHOD_AS_TEST_CASE(METHOD, ...) \
  HARNESS_C2_METHOD_AS_TEST_CASE_(HARNESS_C2_ID(harness_c2_method_), METHOD, __VA_ARGS__)
#define HARNESS_C2_METHOD_AS_TEST_CASE_(ID, METHOD, ...)                                                 \
  namespace {                                                                                            \
  template <class C>                                                                                     \
  void HARNESS_CAT(ID, _call)(void (C::*method)()) {                                                     \
    C object;                                                                                            \
    (object.*method)();                                                                                  \
  }                                                                                                      \
  void ID() { HARNESS_CAT(ID, _call)(&METHOD); }                                                          \
  const ::harness::catch2_layer::AutoReg HARNESS_CAT(ID, _registrar){&ID, ::Catch::NameAndTags{__VA_ARGS__}}; \
  }

// REGISTER_TEST_CASE(function, name, tags): registers when it runs, so in a
// user's main it must come before Catch::Session::run.
#define HARNESS_C2_REGISTER_TEST_CASE(FUNCTION, ...) \
  ::harness::catch2_layer::AutoReg HARNESS_C2_ID(harness_c2_register_)(FUNCTION, ::Catch::NameAndTags{__VA_ARGS__})
