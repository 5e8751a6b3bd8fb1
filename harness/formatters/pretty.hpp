// The default format: one line per test and a readable summary.
#pragma once

#include "harness/formatters/console_writer.hpp"
#include "harness/formatters/output_formatter.hpp"

namespace harness::formatters {

// Keeps no per-run counters: what it holds is fixed at construction, and the run's tallies come
// from the ConsoleTestState given to write_run_finish.
class PrettyFormatter final : public OutputFormatter {
 public:
  PrettyFormatter(OutputLocation out, bool use_color, std::size_t max_name_len, bool is_multithreaded,
                  std::optional<model::TestTimeOptions> time_options);

  IoResult<void> write_discovery_start() override;
  IoResult<void> write_test_discovered(const model::TestDesc& desc, std::string_view test_type) override;
  IoResult<void> write_discovery_finish(const console::ConsoleTestDiscoveryState& state) override;
  IoResult<void> write_run_start(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<void> write_test_start(const model::TestDesc& desc) override;
  IoResult<void> write_timeout(const model::TestDesc& desc) override;
  IoResult<void> write_result(const model::TestDesc& desc, const model::TestResult& result,
                              const std::optional<model::TestExecTime>& exec_time, std::string_view stdout,
                              const console::ConsoleTestState& state) override;
  IoResult<bool> write_run_finish(const console::ConsoleTestState& state) override;
  IoResult<void> write_merged_doctests_times(double total, double compilation) override;

 private:
  // Appends " <time>" after the outcome word, coloured by the warn and critical limits of
  // time_options_.
  IoResult<void> write_time(const model::TestDesc& desc, const std::optional<model::TestExecTime>& exec_time);

  ConsoleWriter writer_;
  // The width handed to test_name_text for every name line.
  std::size_t max_name_len_;
  // Decides whether the name is written by write_test_start (false) or by write_result (true).
  bool is_multithreaded_;
  // Absent means no timings are written at all.
  std::optional<model::TestTimeOptions> time_options_;
};

// "N tests, M benchmarks" with the plural rule ("1 test", "0 tests").
std::string discovery_counts_text(std::size_t tests, std::size_t benchmarks);

}  // namespace harness::formatters
