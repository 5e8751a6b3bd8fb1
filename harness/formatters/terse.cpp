// The terse format's writing: progress characters and counters, failure
// lines, and the pretty format's summary blocks.
#include "harness/formatters/terse.hpp"

#include <string>

#include "harness/bench/bench_format.hpp"

namespace harness::formatters {

TerseFormatter::TerseFormatter(OutputLocation out, bool use_color, std::size_t max_name_len, bool is_multithreaded)
    : writer_(std::move(out), use_color), max_name_len_(max_name_len), is_multithreaded_(is_multithreaded) {}

IoResult<void> TerseFormatter::write_discovery_start() { return {}; }

IoResult<void> TerseFormatter::write_test_discovered(const model::TestDesc& desc, std::string_view test_type) {
  return writer_.write_plain(std::string(desc.name.as_slice()) + ": " + std::string(test_type) + "\n");
}

// A terse listing has no count line.
IoResult<void> TerseFormatter::write_discovery_finish(const console::ConsoleTestDiscoveryState&) { return {}; }

IoResult<void> TerseFormatter::write_run_start(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) {
  total_test_count_ = test_count;
  return writer_.write_plain(run_start_text(test_count, shuffle_seed));
}

IoResult<void> TerseFormatter::write_test_start(const model::TestDesc& desc) {
  // Only benchmarks (names padded on the right) get a line of their own,
  // opened while they run when a single worker runs everything.
  if (is_multithreaded_ || desc.name.padding() != model::NamePadMode::OnRight) return {};
  return writer_.write_plain(test_name_text(desc, max_name_len_));
}

IoResult<void> TerseFormatter::write_timeout(const model::TestDesc& desc) {
  return writer_.write_plain(timeout_text(desc));
}

IoResult<void> TerseFormatter::write_result(const model::TestDesc& desc, const model::TestResult& result,
                                            const std::optional<model::TestExecTime>&, std::string_view,
                                            const console::ConsoleTestState&) {
  using Kind = model::TestResult::Kind;
  switch (result.kind) {
    case Kind::Ok: return write_short_result(".", term::GREEN);
    case Kind::Failed:
    case Kind::FailedWithMessage:
    case Kind::TimedFailed: return write_failed(desc.name.as_slice());
    case Kind::Ignored: return write_short_result("i", term::YELLOW);
    case Kind::Bench:
      if (is_multithreaded_) HARNESS_TRY(writer_.write_plain(test_name_text(desc, max_name_len_)));
      HARNESS_TRY(writer_.write_pretty("bench", term::CYAN));
      return writer_.write_plain(": " + bench::fmt_bench_samples(result.samples.ns_iter_summ, result.samples.mb_s) +
                                 "\n");
  }
  return {};
}

IoResult<bool> TerseFormatter::write_run_finish(const console::ConsoleTestState& state) {
  if (state.options.display_output) HARNESS_TRY(write_results(writer_, state.not_failures, "\nsuccesses:\n"));
  const bool success = state.failed == 0;
  // Time-limit failures are not kept in `failures`, so a run failing only
  // by time shows the heading twice with nothing between.
  if (!success) HARNESS_TRY(write_results(writer_, state.failures, "\nfailures:\n"));
  HARNESS_TRY(write_summary(writer_, state, success));
  if (total_test_count_ == 1 && state.ignores.size() == 1) {
    const model::TestDesc& desc = state.ignores.front().first;
    if (desc.ignore_message) {
      HARNESS_TRY(writer_.write_plain("test: " + std::string(desc.name.as_slice()) +
                                      ", ignore_message: " + std::string(*desc.ignore_message) + "\n\n"));
    }
  }
  return success;
}

IoResult<void> TerseFormatter::write_merged_doctests_times(double total, double compilation) {
  return writer_.write_plain(merged_doctests_text(total, compilation));
}

IoResult<void> TerseFormatter::write_progress() {
  HARNESS_TRY(writer_.write_plain(" " + std::to_string(test_count_) + "/" + std::to_string(total_test_count_) +
                                  "\n"));
  test_column_ = 0;
  return {};
}

IoResult<void> TerseFormatter::write_short_result(std::string_view result, std::uint32_t color) {
  HARNESS_TRY(writer_.write_pretty(result, color));
  ++test_count_;
  ++test_column_;
  if (test_column_ % kLineWidth == kLineWidth - 1) return write_progress();
  return {};
}

IoResult<void> TerseFormatter::write_failed(std::string_view name) {
  if (test_column_ != 0) HARNESS_TRY(write_progress());
  // A failure has a line of its own, so it counts but takes no column.
  ++test_count_;
  HARNESS_TRY(writer_.write_plain(std::string(name) + " --- "));
  HARNESS_TRY(writer_.write_pretty("FAILED", term::RED));
  return writer_.write_plain("\n");
}

}  // namespace harness::formatters
