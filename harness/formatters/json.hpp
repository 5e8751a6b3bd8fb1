// The machine-readable format: every event of a run or a listing as one
// JSON object on a line of its own, built from fixed templates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "harness/formatters/output_formatter.hpp"
#include "harness/formatters/output_location.hpp"

namespace harness::formatters {

// Owned and used by the thread that drives the console; no lock. Never
// writes colour and never flushes: each object goes out in one write.
class JsonFormatter final : public OutputFormatter {
 public:
  explicit JsonFormatter(OutputLocation out);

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
  // Writes one whole object line in a single call. A line that does not end
  // with a line feed is a defect of this class and stops the program.
  IoResult<void> writeln_message(std::string_view line);

  // A test result object: type, escaped name, event, then the optional
  // exec_time, stdout (escaped) and extra (already JSON) members.
  IoResult<void> write_event(std::string_view type, std::string_view name, std::string_view event,
                             const std::optional<model::TestExecTime>& exec_time,
                             const std::optional<std::string>& stdout, std::optional<std::string_view> extra);

  OutputLocation out_;
};

}  // namespace harness::formatters
