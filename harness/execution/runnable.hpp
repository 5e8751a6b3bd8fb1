// A test or benchmark body about to run. Each body kind is called through
// its own never-inlined frame, so a backtrace of a panicking test starts at
// the test's own code.
#pragma once

#include <variant>

#include "harness/model/test_fn.hpp"

namespace harness::execution {

class RunnableTest {
 public:
  using Kind = model::TestFn::Kind;

  explicit RunnableTest(model::TestFn fn) : fn_(std::move(fn)) {}

  // True for DynamicTest and DynamicBenchAsTest.
  bool is_dynamic() const { return fn_.kind() == Kind::DynamicTest || fn_.kind() == Kind::DynamicBenchAsTest; }
  // Runs the body (benchmark-as-test bodies once). May panic; the caller
  // catches it.
  model::TestOutcome run();

 private:
  model::TestFn fn_;
};

class RunnableBench {
 public:
  explicit RunnableBench(model::TestFn fn) : fn_(std::move(fn)) {}
  // The body as a callable that may be called many times.
  model::DynamicBenchFn into_body() &&;

 private:
  model::TestFn fn_;
};

// The body in its runnable form: a bench for StaticBench and DynamicBench,
// a test for every other kind.
std::variant<RunnableTest, RunnableBench> into_runnable(model::TestFn fn);

}  // namespace harness::execution
