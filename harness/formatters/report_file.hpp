// A second report of the same run written to a file (XML_OUTPUT_FILE): a
// formatter that hands every event to two formatters.
#pragma once

#include <memory>
#include <string>

#include "harness/formatters/output_formatter.hpp"

namespace harness::formatters {

// Forwards every operation to `primary`, then to `secondary`. The verdict
// is the primary's; the first error of either is returned. Owns both.
class TeeFormatter final : public OutputFormatter {
 public:
  TeeFormatter(std::unique_ptr<OutputFormatter> primary, std::unique_ptr<OutputFormatter> secondary)
      : primary_(std::move(primary)), secondary_(std::move(secondary)) {}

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
  std::unique_ptr<OutputFormatter> primary_;
  std::unique_ptr<OutputFormatter> secondary_;
};

// `console` alone when `path` is absent; otherwise `console` teed with the
// JUnit report file at `path` (see JunitFileFormatter). A file that cannot
// be created is the error, its message naming the path.
IoResult<std::unique_ptr<OutputFormatter>> with_junit_file(std::unique_ptr<OutputFormatter> console,
                                                           const std::optional<std::string>& path);

}  // namespace harness::formatters
