// The option record of a run, TestOpts, and its option types. Built once by
// parse_opts and only read afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness/model/time.hpp"
#include "harness/platform/stdio.hpp"

namespace harness::cli {

// How tests marked ignored are treated.
enum class RunIgnored {
  Yes,   // ignored and not-ignored tests all run ("--include-ignored")
  No,    // ignored tests are reported as ignored and not run (default)
  Only,  // only the ignored tests run ("--ignored")
};

enum class ColorConfig { Auto, Always, Never };

enum class OutputFormat {
  Pretty,  // one line per test
  Terse,   // one character per test
  Json,    // a stream of JSON objects
  Junit,   // one XML document
};

// What the caller of the harness entry may impose.
struct HarnessOptions {
  bool display_output = false;  // show the captured output of passing tests
  bool panic_abort = false;     // test bodies abort the process on panic

  bool operator==(const HarnessOptions&) const = default;
};

// This process's part of a run split across several processes: the tests
// whose place among the selected ones, in name order, is `index` modulo
// `total`.
struct Shard {
  std::size_t index = 0;  // less than total
  std::size_t total = 1;  // at least 1

  bool operator==(const Shard&) const = default;
};

// What a CI system asks through its environment (see ci_env.hpp); all
// absent by default, and then nothing differs from a plain run.
struct CiOptions {
  std::optional<Shard> shard;                       // TEST_TOTAL_SHARDS, TEST_SHARD_INDEX
  std::optional<std::string> shard_status_file;     // TEST_SHARD_STATUS_FILE: touched when set
  std::optional<std::string> xml_output_file;       // XML_OUTPUT_FILE: an extra JUnit report
  std::optional<std::string> premature_exit_file;   // TEST_PREMATURE_EXIT_FILE
  bool no_tests_is_error = false;                   // HARNESS_NO_TESTS=error
  std::uint64_t repeat_rounds = 1;                  // HARNESS_REPEAT=N or until-fail:N
  bool repeat_until_fail = false;                   // HARNESS_REPEAT=until-fail:N
  std::uint64_t default_timeout_ms = 0;             // HARNESS_TEST_TIMEOUT_MS; 0: no limit

  bool operator==(const CiOptions&) const = default;
};

// Every decision of a run. The member defaults are the values used when the
// option is absent and no environment variable applies.
struct TestOpts {
  bool list = false;
  std::vector<std::string> filters;  // the free arguments, in order
  bool filter_exact = false;
  bool force_run_in_process = false;
  bool exclude_should_panic = false;
  RunIgnored run_ignored = RunIgnored::No;
  bool include_tests = true;
  bool bench_benchmarks = false;
  std::optional<std::string> logfile;
  bool nocapture = false;
  ColorConfig color = ColorConfig::Auto;
  OutputFormat format = OutputFormat::Pretty;
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  std::optional<std::size_t> test_threads;  // never 0 when present
  std::vector<std::string> skip;            // every "--skip", in order
  std::optional<model::TestTimeOptions> time_options;
  bool fail_fast = false;
  HarnessOptions options;
  CiOptions ci;

  // Whether output is coloured. Auto colours exactly when capture is on and
  // descriptor 1 is a terminal; the number of workers plays no part.
  bool use_color() const {
    switch (color) {
      case ColorConfig::Always: return true;
      case ColorConfig::Never: return false;
      case ColorConfig::Auto: break;
    }
    return !nocapture && platform::stdout_is_terminal();
  }

  bool operator==(const TestOpts&) const = default;
};

}  // namespace harness::cli
