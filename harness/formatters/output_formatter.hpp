// The interface every output format implements: the events of a listing or
// a run turned into text on standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "harness/console/test_state.hpp"
#include "harness/model/event.hpp"
#include "harness/support/io_error.hpp"

namespace harness::formatters {

using support::IoResult;

class OutputFormatter {
 public:
  virtual ~OutputFormatter() = default;

  // Listing: before the first test, once per listed test, at the end.
  virtual IoResult<void> write_discovery_start() = 0;
  virtual IoResult<void> write_test_discovered(const model::TestDesc& desc, std::string_view test_type) = 0;
  virtual IoResult<void> write_discovery_finish(const console::ConsoleTestDiscoveryState& state) = 0;

  // Run: once before any result, per event, once at the end.
  virtual IoResult<void> write_run_start(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) = 0;
  virtual IoResult<void> write_test_start(const model::TestDesc& desc) = 0;
  virtual IoResult<void> write_timeout(const model::TestDesc& desc) = 0;
  virtual IoResult<void> write_result(const model::TestDesc& desc, const model::TestResult& result,
                                      const std::optional<model::TestExecTime>& exec_time, std::string_view stdout,
                                      const console::ConsoleTestState& state) = 0;
  // Returns whether the run succeeded (no test failed).
  virtual IoResult<bool> write_run_finish(const console::ConsoleTestState& state) = 0;

  // For callers that ran documentation tests merged into one program; the
  // harness itself never calls it.
  virtual IoResult<void> write_merged_doctests_times(double total, double compilation) = 0;
};

// Appends a line feed when the buffer is not empty and does not end with
// one, then "---- <name> stderr ----\n".
void write_stderr_delimiter(std::string& buffer, const model::TestName& name);

}  // namespace harness::formatters
