// doctest::Context: a user's own main reads doctest's command line (filters,
// listings, the dt-prefixed forms) and runs the harness, whose own options
// pass through. Compiles as C++17 and C++20.
#pragma once

namespace harness::doctest_layer {
struct Options;
}  // namespace harness::doctest_layer

namespace doctest {

// True while the tests run (doctest's own name): code shared with the
// program may check before using checks.
extern bool is_running_in_test;

// A user's own main: Context context(argc, argv); context.setOption(...);
// int status = context.run(); if (context.shouldExit()) return status;
class Context {
 public:
  explicit Context(int argc = 0, const char* const* argv = nullptr);
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  void applyCommandLine(int argc, const char* const* argv);
  void addFilter(const char* filter, const char* value);
  void clearFilters();
  void setOption(const char* option, bool value);
  void setOption(const char* option, int value);
  void setOption(const char* option, const char* value);
  // Whether main should end after run(): a listing, the help, --exit or --no-run.
  bool shouldExit();
  void setAsDefaultForAssertsOutOfTestCases() {}

  // Lists or runs the tests; 0 after a run without failures (a failed run
  // ends the process with 101).
  int run();

 private:
  harness::doctest_layer::Options* options_;  // owned: the command line read so far
};

}  // namespace doctest
