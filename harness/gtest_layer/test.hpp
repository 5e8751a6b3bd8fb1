// testing::Test, testing::Environment, TEST and TEST_F, SCOPED_TRACE, the
// flags and the entry (InitGoogleTest, RUN_ALL_TESTS). Each test is a
// harness test named Suite::Name; the runtime (registry.cpp) runs it with
// its suite's once-only set-up around it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "harness/check/report.hpp"
#include "harness/gtest_layer/message.hpp"
#include "harness/support/source_place.hpp"

namespace testing {
class Test;
}

namespace harness::gtest_layer {

struct Runner;
using Factory = testing::Test* (*)();
using SuiteHook = void (*)();

// How a suite sets up and tears down once: the fixture's static functions.
struct SuiteHooks {
  SuiteHook set_up;
  SuiteHook tear_down;
};

// One test as GoogleTest would list it.
struct TestRecipe {
  std::string suite;        // "Prefix/Suite", "Suite/0"
  std::string name;         // "Name", "Name/0"
  std::string type_param;   // the listing's "# TypeParam = ..." (typed tests)
  std::string value_param;  // the listing's "# GetParam() = ..." (value-parameterised tests)
  Factory make;
  SuiteHooks hooks;
  const void* param;  // GetParam()'s value, null for other tests
  support::SourcePlace where;
};

// Registers one test with the harness as Suite::Name; returns 0.
int register_test(TestRecipe recipe);

// The value GetParam() returns on this thread's running test.
const void* current_param();

template <class Fixture, class TestClass>
testing::Test* make_test() {
  return new TestClass();
}

// The fixture's SetUpTestSuite, or its legacy SetUpTestCase when it has one.
template <class Fixture>
SuiteHooks hooks_of();

}  // namespace harness::gtest_layer

namespace testing {

// The base of every fixture.
class Test {
 public:
  virtual ~Test() = default;
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}
  static void SetUpTestCase() {}
  static void TearDownTestCase() {}
  // The running test's failures so far (on its own thread).
  static bool HasFatalFailure();
  static bool HasNonfatalFailure();
  static bool HasFailure();
  static bool IsSkipped();
  // Shown in the test's output; the harness's reports hold no properties.
  static void RecordProperty(const std::string& key, const std::string& value);
  static void RecordProperty(const std::string& key, long long value);

 protected:
  Test() = default;
  virtual void SetUp() {}
  virtual void TearDown() {}

 private:
  virtual void TestBody() = 0;
  friend struct harness::gtest_layer::Runner;
};

// Set up before the first test and torn down after the last.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual void SetUp() {}
  virtual void TearDown() {}
};

// Takes ownership; returns the environment.
Environment* AddGlobalTestEnvironment(Environment* env);

// Notes `file:line: message` under every failure while it lives.
class ScopedTrace {
 public:
  template <class T>
  ScopedTrace(const char* file, int line, const T& message)
      : note_(trace_text(file, line, (Message() << message).GetString())) {}
  ScopedTrace(const ScopedTrace&) = delete;
  ScopedTrace& operator=(const ScopedTrace&) = delete;

 private:
  static std::string trace_text(const char* file, int line, const std::string& message);
  harness::check::detail::Note note_;
};

// Parses and removes GoogleTest's flags from the command line; the rest
// is left for the harness's options.
void InitGoogleTest(int* argc, char** argv);
void InitGoogleTest();

// What --gtest_* flags set (GTEST_FLAG_SET and FLAGS_gtest_* assign them
// too); RUN_ALL_TESTS reads them.
extern std::string FLAGS_gtest_filter;
extern std::string FLAGS_gtest_output;
extern std::string FLAGS_gtest_color;
extern std::string FLAGS_gtest_death_test_style;
extern bool FLAGS_gtest_also_run_disabled_tests;
extern bool FLAGS_gtest_list_tests;
extern bool FLAGS_gtest_shuffle;
extern bool FLAGS_gtest_brief;
extern bool FLAGS_gtest_print_time;
extern bool FLAGS_gtest_catch_exceptions;
extern bool FLAGS_gtest_break_on_failure;
extern bool FLAGS_gtest_fail_fast;
extern std::int32_t FLAGS_gtest_repeat;
extern std::int32_t FLAGS_gtest_random_seed;

}  // namespace testing

namespace harness::gtest_layer {

// Runs the registered tests with the flags InitGoogleTest left; returns 0
// when every test passed (a failed run ends the process with 101).
int run_all_tests();

// Derived from the fixture, so that its protected static functions are
// reachable, as they are to GoogleTest.
template <class Fixture>
struct HooksOf : Fixture {
  static SuiteHooks get() {
    SuiteHook set_up = &HooksOf::SetUpTestSuite;
    SuiteHook tear_down = &HooksOf::TearDownTestSuite;
    if (&HooksOf::SetUpTestCase != &testing::Test::SetUpTestCase) set_up = &HooksOf::SetUpTestCase;
    if (&HooksOf::TearDownTestCase != &testing::Test::TearDownTestCase) tear_down = &HooksOf::TearDownTestCase;
    return {set_up, tear_down};
  }
};

template <class Fixture>
SuiteHooks hooks_of() {
  return HooksOf<Fixture>::get();
}

}  // namespace harness::gtest_layer

#define RUN_ALL_TESTS() ::harness::gtest_layer::run_all_tests()
#define GTEST_FLAG(NAME) ::testing::FLAGS_gtest_##NAME
#define GTEST_FLAG_GET(NAME) ::testing::FLAGS_gtest_##NAME
#define GTEST_FLAG_SET(NAME, VALUE) (void)(::testing::FLAGS_gtest_##NAME = VALUE)

#define GTEST_LAYER_CAT_(A, B) A##B
#define GTEST_LAYER_CAT(A, B) GTEST_LAYER_CAT_(A, B)

#define SCOPED_TRACE(MESSAGE) \
  const ::testing::ScopedTrace GTEST_LAYER_CAT(gtest_trace_, __LINE__)(__FILE__, __LINE__, (MESSAGE))

// The class is Suite_Name_Test, as GoogleTest names it (FRIEND_TEST needs that).
#define GTEST_LAYER_TEST_(SUITE, NAME, PARENT)                                                          \
  static_assert(sizeof(#SUITE) > 1 && sizeof(#NAME) > 1, "test suite and test names must not be empty"); \
  class SUITE##_##NAME##_Test : public PARENT {                                                         \
   public:                                                                                              \
    SUITE##_##NAME##_Test() = default;                                                                  \
                                                                                                        \
   private:                                                                                             \
    void TestBody() override;                                                                           \
    static const int gtest_layer_registered_;                                                           \
  };                                                                                                    \
  const int SUITE##_##NAME##_Test::gtest_layer_registered_ = ::harness::gtest_layer::register_test(     \
      {#SUITE, #NAME, {}, {}, &::harness::gtest_layer::make_test<PARENT, SUITE##_##NAME##_Test>,        \
       ::harness::gtest_layer::hooks_of<PARENT>(), nullptr, ::harness::support::SourcePlace::current()}); \
  void SUITE##_##NAME##_Test::TestBody()

#define GTEST_TEST(SUITE, NAME) GTEST_LAYER_TEST_(SUITE, NAME, ::testing::Test)
#define TEST(SUITE, NAME) GTEST_TEST(SUITE, NAME)
#define TEST_F(FIXTURE, NAME) GTEST_LAYER_TEST_(FIXTURE, NAME, FIXTURE)
