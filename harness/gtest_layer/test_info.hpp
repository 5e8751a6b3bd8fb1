// What GoogleTest tells a test about itself: UnitTest::current_test_info()
// and its TestInfo, and TempDir().
#pragma once

#include <string>

#include "harness/gtest_layer/left_out.hpp"

namespace harness::gtest_layer {
struct TestRecipe;
}  // namespace harness::gtest_layer

namespace testing {

// A registered test's names and place, as GoogleTest gives them.
class TestInfo {
 public:
  explicit TestInfo(const harness::gtest_layer::TestRecipe& recipe) : recipe_(&recipe) {}

  const char* test_suite_name() const;
  const char* test_case_name() const { return test_suite_name(); }
  const char* name() const;
  // Null for a test that is not typed, or not value-parameterised.
  const char* type_param() const;
  const char* value_param() const;
  const char* file() const;
  int line() const;
  bool should_run() const { return true; }
  bool is_reportable() const { return true; }

 private:
  const harness::gtest_layer::TestRecipe* recipe_;
};

// A directory for temporary files, ending in '/': TEST_TMPDIR when set,
// else /tmp/.
std::string TempDir();

}  // namespace testing
