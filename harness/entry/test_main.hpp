// The harness's entry points: a command line and a list of tests in, the
// help text, a listing or a run out; owns the process's exit status.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "harness/cli/options.hpp"
#include "harness/model/test_fn.hpp"

namespace harness::entry {

using StaticTests = std::span<const model::TestDescAndFn* const>;

// Runs the suite's static tests with the process arguments. Returns when the
// run succeeded (status 0 is the caller's); ends the process with 101
// otherwise.
void test_main_static(int argc, char** argv, StaticTests tests);

// As test_main_static, for records the caller gives up (the registry's):
// the run moves them along instead of copying them.
void test_main_static_owned(int argc, char** argv, std::vector<model::TestDescAndFn> tests);

// For suites whose bodies abort on panic: started with __VREK_TEST_INVOKE,
// runs just that test (exit 50 when it passes, abort when it fails);
// otherwise runs the suite, each test in a child process.
void test_main_static_abort(int argc, char** argv, StaticTests tests);

// The common entry: parses the arguments, then prints the help text, lists
// or runs. Given HarnessOptions replace those of the command line.
// What an embedder (a main that builds tests at run time) may rely on: it
// returns only after the help text, a listing or a run without failures;
// every other end (an option error, an output error, a failed test, or a
// panic on the calling thread, which is reported on standard error first)
// ends the process with status 101 without running static destructors. A
// test that calls exit() or crashes the process is named on standard error.
void test_main(const std::vector<std::string>& args, std::vector<model::TestDescAndFn> tests,
               std::optional<cli::HarnessOptions> options = std::nullopt);

// As test_main; `on_exit` runs after the run, before the process ends.
void test_main_with_exit_callback(const std::vector<std::string>& args, std::vector<model::TestDescAndFn> tests,
                                  std::optional<cli::HarnessOptions> options, const std::function<void()>& on_exit);

// An owned copy of a static record; any non-static body stops the program.
model::TestDescAndFn make_owned_test(const model::TestDescAndFn& test);

}  // namespace harness::entry
