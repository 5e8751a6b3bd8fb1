// Registering tests from C++ code: macros that define a test body and add
// its static record to the process-wide registry, which hands the records
// to the entry sorted by name.
#pragma once

#include <source_location>
#include <span>
#include <string_view>

#include "harness/model/test_fn.hpp"

namespace harness::entry {

// Optional attributes of a registered test, given as designated
// initializers: HARNESS_TEST("net::slow", .ignore = true, .ignore_message = "slow").
struct TestAttrs {
  bool ignore = false;
  const char* ignore_message = nullptr;
  model::ShouldPanicMode should_panic{};
  model::TestKind kind = model::TestKind::Unit;
  bool compile_fail = false;
  bool no_run = false;
};

// Adds a static record to the registry; the record lives as long as the
// program.
class Registration {
 public:
  Registration(std::string_view name, TestAttrs attrs, model::TestFn fn,
               std::source_location where = std::source_location::current());
};

// The registered records in ascending byte order of their names (equal
// names keep registration order).
std::span<const model::TestDescAndFn* const> registered_tests();

// Runs the registered tests (the usual main of a test executable).
int main_registered(int argc, char** argv);
// The same for suites whose bodies abort on panic: each test runs in a
// child process.
int main_registered_abort(int argc, char** argv);

namespace detail {
// Writes "Error: <message>\n" on the thread's standard error when the body
// returned a failure, so the reason shows in its captured output.
model::TestOutcome report_outcome(model::TestOutcome outcome);
}  // namespace detail

}  // namespace harness::entry

#define HARNESS_CAT_(a, b) a##b
#define HARNESS_CAT(a, b) HARNESS_CAT_(a, b)
#define HARNESS_UNIQUE(prefix) HARNESS_CAT(prefix, __LINE__)

// Defines a test whose body returns nothing; it fails by panicking.
#define HARNESS_TEST(NAME, ...)                                                                    \
  static void HARNESS_UNIQUE(harness_test_body_)();                                                \
  static ::harness::model::TestOutcome HARNESS_UNIQUE(harness_test_fn_)() {                        \
    HARNESS_UNIQUE(harness_test_body_)();                                                          \
    return {};                                                                                     \
  }                                                                                                \
  static const ::harness::entry::Registration HARNESS_UNIQUE(harness_test_reg_){                   \
      NAME, ::harness::entry::TestAttrs{__VA_ARGS__},                                              \
      ::harness::model::TestFn::static_test(&HARNESS_UNIQUE(harness_test_fn_))};                   \
  static void HARNESS_UNIQUE(harness_test_body_)()

// Defines a test whose body returns a harness::model::TestOutcome: success,
// or std::unexpected("why it failed").
#define HARNESS_TEST_OUTCOME(NAME, ...)                                                            \
  static ::harness::model::TestOutcome HARNESS_UNIQUE(harness_test_body_)();                       \
  static ::harness::model::TestOutcome HARNESS_UNIQUE(harness_test_fn_)() {                        \
    return ::harness::entry::detail::report_outcome(HARNESS_UNIQUE(harness_test_body_)());         \
  }                                                                                                \
  static const ::harness::entry::Registration HARNESS_UNIQUE(harness_test_reg_){                   \
      NAME, ::harness::entry::TestAttrs{__VA_ARGS__},                                              \
      ::harness::model::TestFn::static_test(&HARNESS_UNIQUE(harness_test_fn_))};                   \
  static ::harness::model::TestOutcome HARNESS_UNIQUE(harness_test_body_)()

// Defines a benchmark; the body receives the driver as BENCHER and times
// its code with BENCHER.iter([&] { ... }).
#define HARNESS_BENCH(NAME, BENCHER, ...)                                                          \
  static void HARNESS_UNIQUE(harness_bench_body_)(::harness::bench::Bencher & BENCHER);            \
  static ::harness::model::TestOutcome HARNESS_UNIQUE(harness_bench_fn_)(::harness::bench::Bencher & b) { \
    HARNESS_UNIQUE(harness_bench_body_)(b);                                                        \
    return {};                                                                                     \
  }                                                                                                \
  static const ::harness::entry::Registration HARNESS_UNIQUE(harness_bench_reg_){                  \
      NAME, ::harness::entry::TestAttrs{__VA_ARGS__},                                              \
      ::harness::model::TestFn::static_bench(&HARNESS_UNIQUE(harness_bench_fn_))};                 \
  static void HARNESS_UNIQUE(harness_bench_body_)(::harness::bench::Bencher & BENCHER)
