// The layer's runtime, inside the library: the registered tests, their
// suites' once-only set-up and tear-down, and the global environments.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "harness/gtest_layer/test.hpp"

namespace harness::gtest_layer {

// One GoogleTest suite ("Suite", "Prefix/Suite", "Suite/0"). Created during
// static initialisation; `mutex` guards every field after it.
struct Suite {
  std::string name;
  SuiteHooks hooks;
  // Set up without failures or a skip: a test need not take the lock to
  // start (it still does to finish).
  std::atomic<bool> up_clean{false};
  std::mutex mutex;
  bool set_up = false;
  std::size_t planned = 0;    // tests of the suite a run starts
  std::size_t remaining = 0;  // of those, the ones not finished yet
  std::vector<std::string> failures;  // of SetUpTestSuite
  bool skipped = false;
  std::string skip_reason;
};

// One registered test; lives as long as the program.
struct Registered {
  TestRecipe recipe;
  std::string harness_name;  // Suite::Name
  Suite* suite;
  bool disabled;  // DISABLED_ in its suite's or its own name
};

// Every registered test, in registration order (filled during static
// initialisation, read-only afterwards: no lock).
const std::vector<Registered*>& registered();

// Sets how many tests of each suite the run starts: those of `started`.
void plan_suites(const std::vector<const Registered*>& started);

// Registers GoogleTest's failing GoogleTestVerification test for each
// parameterised suite that gives no test; once, before the run.
void add_verification_tests();

// Tears down what is still set up (suites whose tests did not all run, the
// environments); failures are written to standard error. Returns whether
// none failed.
bool tear_down_leftovers();

}  // namespace harness::gtest_layer
