// doctest's command line as the layer reads it: filters, listings and the
// dt-prefixed forms; what it does not know is the harness's.
// Library-internal: test files never include it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness/doctest_layer/registration.hpp"

namespace harness::doctest_layer {

// A filter's value split at commas; `\,` is a comma within a pattern.
std::vector<std::string> split_patterns(std::string_view value);

// What doctest's command line asked for.
struct Options {
  std::vector<std::string> test_case, test_case_exclude, test_suite, test_suite_exclude, source_file,
      source_file_exclude;
  bool list_test_cases = false;
  bool list_test_suites = false;
  bool count = false;
  bool help = false;
  bool version = false;
  bool no_skip = false;
  bool case_sensitive = false;
  bool exit = false;
  bool no_run = false;
  std::string reporters;
  std::string out;
  std::vector<std::string> harness_args;  // the harness's own options and filters
  std::string error;
  std::string program = "doctest";  // argv[0], for the harness's command line

  bool any_filter() const {
    return !test_case.empty() || !test_case_exclude.empty() || !test_suite.empty() || !test_suite_exclude.empty() ||
           !source_file.empty() || !source_file_exclude.empty();
  }
  bool query() const { return list_test_cases || list_test_suites || count || help || version; }

  // Whether one of `patterns` matches `text`.
  bool matches(const std::vector<std::string>& patterns, std::string_view text) const;
  // Whether the filters let `test` through (skipping aside).
  bool selects(const TestCase& test) const;

  // Reads one doctest option ("--test-case=x", "-tc=x", "--dt-tc=x"); false
  // when `arg` is not one, so it belongs to the harness.
  bool parse(std::string_view arg);
};

// Lists, counts or runs what `options` ask for through the harness's main;
// returns 0 after a run without failures (a failed run ends the process
// with 101).
int run(const Options& options);

}  // namespace harness::doctest_layer
