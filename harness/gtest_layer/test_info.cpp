/*
 * Answers GoogleTest's questions about the running test from the thread's current TestRecipe.
 * UnitTest hands out a per-thread TestInfo whose getters read that recipe, and TempDir picks a
 * scratch directory from the environment.
 */
#include "harness/gtest_layer/test_info.hpp"

#include "harness/gtest_layer/state.hpp"
#include "harness/gtest_layer/test.hpp"
#include "harness/platform/env.hpp"

namespace testing {

const TestInfo* UnitTest::current_test_info() const {
  const harness::gtest_layer::TestRecipe* recipe = harness::gtest_layer::current_state().recipe;
  if (recipe == nullptr) return nullptr;
  // One record a thread, for the test it runs.
  thread_local TestInfo info(*recipe);
  // Rebuilt on every call so the record follows the test this thread runs now. The pointer stays
  // valid, but a later call on the same thread changes what it shows.
  info = TestInfo(*recipe);
  return &info;
}

const char* TestInfo::test_suite_name() const { return recipe_->suite.c_str(); }

const char* TestInfo::name() const { return recipe_->name.c_str(); }

const char* TestInfo::type_param() const {
  return recipe_->type_param.empty() ? nullptr : recipe_->type_param.c_str();
}

const char* TestInfo::value_param() const {
  return recipe_->value_param.empty() ? nullptr : recipe_->value_param.c_str();
}

const char* TestInfo::file() const { return recipe_->where.file_name(); }

int TestInfo::line() const { return static_cast<int>(recipe_->where.line()); }

std::string TempDir() {
  std::string dir = harness::platform::env_var("TEST_TMPDIR").value_or("");
  // An unset or empty TEST_TMPDIR gives "/tmp/", and "/work" gives "/work/".
  if (dir.empty()) return "/tmp/";
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace testing
