// What the running test's thread knows: its failures so far, its parameter,
// and where failures go while a suite or an environment sets up.
#pragma once

#include <string>
#include <vector>

namespace harness::gtest_layer {

struct TestRecipe;

// Failures of set-up or tear-down code that runs for a whole suite.
struct Capture {
  std::vector<std::string> failures;
  bool skipped = false;
  std::string skip_reason;
};

// Thrown by a fatal failure while a Capture collects: ends that code only.
struct SetUpAborted {};

// The Capture collecting on this thread, or null.
Capture*& current_capture();

// This thread's running test, for HasFailure() and GetParam(); one per
// test, set for its whole run.
struct TestState {
  bool failed = false;
  bool fatal = false;
  bool skipped = false;
  const void* param = nullptr;
  const TestRecipe* recipe = nullptr;  // for UnitTest::current_test_info()
};
TestState& current_state();

class CurrentTest {
 public:
  explicit CurrentTest(const TestRecipe& recipe);
  ~CurrentTest() { current_state() = saved_; }
  CurrentTest(const CurrentTest&) = delete;
  CurrentTest& operator=(const CurrentTest&) = delete;

 private:
  TestState saved_;
};

}  // namespace harness::gtest_layer
