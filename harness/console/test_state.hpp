// The console side's record of a run and of a listing: counters, kept
// outputs and the optional log file. Owned and updated by the run's main
// thread only; formatters read it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/bench/metric_map.hpp"
#include "harness/cli/options.hpp"
#include "harness/model/event.hpp"
#include "harness/platform/file.hpp"
#include "harness/support/io_error.hpp"

namespace harness::console {

using support::IoResult;

// A descriptor with the captured output of its test.
using KeptOutput = std::pair<model::TestDesc, std::string>;

// Writes to an open log file; an error names the file.
IoResult<void> write_log_file(platform::File& log, const std::string& path, std::string_view text);

struct ConsoleTestState {
  std::optional<platform::File> log_out;
  std::string log_path;  // for messages
  std::size_t total = 0;
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t filtered_out = 0;
  std::size_t measured = 0;
  std::optional<model::TestSuiteExecTime> exec_time;
  bench::MetricMap metrics;
  std::vector<KeptOutput> failures;
  std::vector<KeptOutput> not_failures;  // kept only when display_output is set
  std::vector<KeptOutput> ignores;
  std::vector<KeptOutput> time_failures;
  cli::HarnessOptions options;

  // Creates (or truncates) the log file when the options name one.
  static IoResult<ConsoleTestState> create(const cli::TestOpts& opts);

  // Writes the producer's text to the log file; without one, does nothing
  // and does not call the producer.
  template <class Producer>
  IoResult<void> write_log(Producer&& producer) {
    if (!log_out) return {};
    return write_log_text(producer());
  }

  // Writes to the open log file; an error names the file.
  IoResult<void> write_log_text(std::string_view text);

  // One log line: "<result text> <name>[ <time>]\n".
  IoResult<void> write_log_result(const model::TestDesc& desc, const model::TestResult& result,
                                  const std::optional<model::TestExecTime>& exec_time);

  std::size_t current_test_count() const { return passed + failed + ignored + measured; }
};

// Counts one completed test and keeps its output where the formatters look.
void handle_test_result(ConsoleTestState& state, model::CompletedTest completed);

struct ConsoleTestDiscoveryState {
  std::optional<platform::File> log_out;
  std::string log_path;  // for messages
  std::size_t tests = 0;
  std::size_t benchmarks = 0;
  std::size_t ignored = 0;

  static IoResult<ConsoleTestDiscoveryState> create(const cli::TestOpts& opts);

  template <class Producer>
  IoResult<void> write_log(Producer&& producer) {
    if (!log_out) return {};
    return write_log_text(producer());
  }

  // Writes to the open log file; an error names the file.
  IoResult<void> write_log_text(std::string_view text);
};

}  // namespace harness::console
