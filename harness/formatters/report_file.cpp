// The tee of two formatters and the JUnit report file behind it.
#include "harness/formatters/report_file.hpp"

#include "harness/formatters/junit_file.hpp"

namespace harness::formatters {

// Every forwarding method calls the primary first and returns its error without calling the
// secondary, so after a console write fails the file misses that event.
IoResult<void> TeeFormatter::write_discovery_start() {
  HARNESS_TRY(primary_->write_discovery_start());
  return secondary_->write_discovery_start();
}

IoResult<void> TeeFormatter::write_test_discovered(const model::TestDesc& desc, std::string_view test_type) {
  HARNESS_TRY(primary_->write_test_discovered(desc, test_type));
  return secondary_->write_test_discovered(desc, test_type);
}

IoResult<void> TeeFormatter::write_discovery_finish(const console::ConsoleTestDiscoveryState& state) {
  HARNESS_TRY(primary_->write_discovery_finish(state));
  return secondary_->write_discovery_finish(state);
}

IoResult<void> TeeFormatter::write_run_start(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) {
  HARNESS_TRY(primary_->write_run_start(test_count, shuffle_seed));
  return secondary_->write_run_start(test_count, shuffle_seed);
}

IoResult<void> TeeFormatter::write_test_start(const model::TestDesc& desc) {
  HARNESS_TRY(primary_->write_test_start(desc));
  return secondary_->write_test_start(desc);
}

IoResult<void> TeeFormatter::write_timeout(const model::TestDesc& desc) {
  HARNESS_TRY(primary_->write_timeout(desc));
  return secondary_->write_timeout(desc);
}

IoResult<void> TeeFormatter::write_result(const model::TestDesc& desc, const model::TestResult& result,
                                          const std::optional<model::TestExecTime>& exec_time,
                                          std::string_view stdout, const console::ConsoleTestState& state) {
  HARNESS_TRY(primary_->write_result(desc, result, exec_time, stdout, state));
  return secondary_->write_result(desc, result, exec_time, stdout, state);
}

IoResult<bool> TeeFormatter::write_run_finish(const console::ConsoleTestState& state) {
  // A primary error is returned before the secondary's finish is called. Otherwise a secondary
  // error replaces the verdict, and on success the primary's verdict is returned while the
  // secondary's is dropped.
  auto verdict = primary_->write_run_finish(state);
  if (!verdict) return verdict;
  HARNESS_TRY(secondary_->write_run_finish(state));
  return verdict;
}

IoResult<void> TeeFormatter::write_merged_doctests_times(double total, double compilation) {
  HARNESS_TRY(primary_->write_merged_doctests_times(total, compilation));
  return secondary_->write_merged_doctests_times(total, compilation);
}

IoResult<std::unique_ptr<OutputFormatter>> with_junit_file(std::unique_ptr<OutputFormatter> console,
                                                           const std::optional<std::string>& path) {
  // Without a path no tee is built and the console formatter is returned as it came.
  if (!path) return console;
  auto junit = JunitFileFormatter::create(*path);
  // When the file cannot be created, its error is returned and `console`, still owned here, is
  // destroyed on return.
  if (!junit) return std::unexpected(std::move(junit).error());
  // The console becomes the primary, so its output comes first and its verdict is the run's.
  return std::make_unique<TeeFormatter>(std::move(console), std::move(*junit));
}

}  // namespace harness::formatters
