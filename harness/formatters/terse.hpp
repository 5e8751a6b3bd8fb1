// The compact console format: one character per finished test, a progress
// counter after every 87 of them, a line of its own for each failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "harness/formatters/console_writer.hpp"
#include "harness/formatters/output_formatter.hpp"

namespace harness::formatters {

// Owned and used by the thread that drives the console; no lock.
class TerseFormatter final : public OutputFormatter {
 public:
  // A progress counter follows the 87th result character of a line (the
  // column modulo kLineWidth reaching kLineWidth - 1).
  static constexpr std::size_t kLineWidth = 88;

  TerseFormatter(OutputLocation out, bool use_color, std::size_t max_name_len, bool is_multithreaded);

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
  // " <count>/<total>\n"; the column returns to 0 only when it was written.
  IoResult<void> write_progress();
  // The character, then the counter when it completes a line.
  IoResult<void> write_short_result(std::string_view result, std::uint32_t color);
  // Ends an open line of characters, then "<name> --- FAILED\n".
  IoResult<void> write_failed(std::string_view name);

  ConsoleWriter writer_;
  std::size_t max_name_len_;
  bool is_multithreaded_;
  std::size_t test_count_ = 0;        // short results and failures written
  std::size_t test_column_ = 0;       // characters on the current line
  std::size_t total_test_count_ = 0;  // announced by write_run_start
};

}  // namespace harness::formatters
