// Catch::Session: a Catch2 command line translated to the harness's run.
// Test filters choose the tests (passed on as exact names), the listings are
// Catch2's own (so catch_discover_tests reads them), `-r junit -o PATH`
// writes the harness's JUnit report to PATH, and every option the harness
// knows passes through. Included by the file that holds main
// (CATCH_CONFIG_MAIN, CATCH_CONFIG_RUNNER, <catch2/catch_session.hpp>); the
// work is done in session.cpp.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "harness/catch2_layer/assertions.hpp"
#include "harness/catch2_layer/generators.hpp"
#include "harness/catch2_layer/registry.hpp"

namespace Catch {

struct Verbosity {
  enum Level { Quiet = 0, Normal, High };
};

// The settings a command line gives; a user's main may change them between
// applyCommandLine and run.
struct ConfigData {
  bool listTests = false;
  bool listTestNamesOnly = false;
  bool listTags = false;
  bool listReporters = false;
  bool showHelp = false;
  Verbosity::Level verbosity = Verbosity::Normal;
  unsigned int rngSeed = 0;
  std::string reporterName = "console";
  std::string outputFilename;
  std::string processName;
  std::vector<std::string> testsOrTags;
};

class Session {
 public:
  // Reads a Catch2 command line; 0 when it is good, otherwise the error is
  // printed and the status returned.
  int applyCommandLine(int argc, const char* const* argv);

  template <class CharT>
  int run(int argc, const CharT* const argv[]) {
    const int status = applyCommandLine(argc, argv);
    return status != 0 ? status : run();
  }

  // Runs the tests the command line selects (or lists them); the exit status.
  int run();

  ConfigData& configData() { return data_; }
  void useConfigData(const ConfigData& data) { data_ = data; }

  void showHelp() const { show_help(); }

  // Catch2's own option parser is not there to extend.
  template <class T = void>
  int cli() const {
    static_assert(harness::catch2_layer::always_false<T>,
                  "Catch::Session::cli() (custom command-line options) is not supported in the harness; run the "
                  "Catch2 build of this suite under harness-run");
    return 0;
  }

 private:
  static int error(const std::string& message);
  int apply_valued(const std::string& name, const std::string& value);
  // The harness's own options, which pass through unchanged.
  static bool harness_option_takes_value(const std::string& name);
  static bool is_harness_option(const std::string& name);
  std::string filter_text() const;
  int list_tests(const std::vector<const harness::catch2_layer::TestEntry*>& tests, bool all) const;
  int list_names(const std::vector<const harness::catch2_layer::TestEntry*>& tests) const;
  static int list_tags(const std::vector<const harness::catch2_layer::TestEntry*>& tests, bool all);
  static int list_reporters();
  static void show_help();

  ConfigData data_;
  std::vector<std::string> harness_args_;
  bool only_filters_ = false;
  bool exact_ = false;  // --exact: the arguments are exact harness names
};

}  // namespace Catch
