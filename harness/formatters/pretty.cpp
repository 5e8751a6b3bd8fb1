/*
 * Produces the default console report through one ConsoleWriter: discovered tests as "name: type"
 * lines followed by a count line, a run header, one line per test ending in a coloured outcome
 * word and an optional timing, and at the end the captured-output blocks and the summary. Which
 * call writes a test's name depends on is_multithreaded_. With one worker, write_test_start writes
 * it and write_result finishes the same line. With several, write_result writes name and outcome
 * together. Each write goes through HARNESS_TRY, so the first I/O error is returned and the rest
 * of that line is skipped.
 */
#include "harness/formatters/pretty.hpp"

#include "harness/bench/bench_format.hpp"

namespace harness::formatters {

namespace {

// Appends "s" unless the count is exactly 1: plural(1, "test") is "1 test", plural(0, "test") is
// "0 tests".
std::string plural(std::size_t count, std::string_view noun) {
  std::string text = std::to_string(count) + " " + std::string(noun);
  if (count != 1) text += "s";
  return text;
}

}  // namespace

// For 3 tests and 1 benchmark the text is "3 tests, 1 benchmark".
std::string discovery_counts_text(std::size_t tests, std::size_t benchmarks) {
  return plural(tests, "test") + ", " + plural(benchmarks, "benchmark");
}

PrettyFormatter::PrettyFormatter(OutputLocation out, bool use_color, std::size_t max_name_len, bool is_multithreaded,
                                 std::optional<model::TestTimeOptions> time_options)
    : writer_(std::move(out), use_color),
      max_name_len_(max_name_len),
      is_multithreaded_(is_multithreaded),
      time_options_(std::move(time_options)) {}

IoResult<void> PrettyFormatter::write_discovery_start() { return {}; }

IoResult<void> PrettyFormatter::write_test_discovered(const model::TestDesc& desc, std::string_view test_type) {
  return writer_.write_plain(std::string(desc.name.as_slice()) + ": " + std::string(test_type) + "\n");
}

// The blank line only separates a listing from the counts; when nothing was discovered the output
// is the single line "0 tests, 0 benchmarks".
IoResult<void> PrettyFormatter::write_discovery_finish(const console::ConsoleTestDiscoveryState& state) {
  if (state.tests != 0 || state.benchmarks != 0) HARNESS_TRY(writer_.write_plain("\n"));
  return writer_.write_plain(discovery_counts_text(state.tests, state.benchmarks) + "\n");
}

IoResult<void> PrettyFormatter::write_run_start(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) {
  return writer_.write_plain(run_start_text(test_count, shuffle_seed));
}

IoResult<void> PrettyFormatter::write_test_start(const model::TestDesc& desc) {
  // With one worker the line stays open while the test runs.
  if (is_multithreaded_) return {};
  return writer_.write_plain(test_name_text(desc, max_name_len_));
}

IoResult<void> PrettyFormatter::write_timeout(const model::TestDesc& desc) {
  return writer_.write_plain(timeout_text(desc));
}

IoResult<void> PrettyFormatter::write_result(const model::TestDesc& desc, const model::TestResult& result,
                                             const std::optional<model::TestExecTime>& exec_time, std::string_view,
                                             const console::ConsoleTestState&) {
  using Kind = model::TestResult::Kind;
  // With several workers the name and the outcome are written together here, after the test has
  // finished.
  if (is_multithreaded_) HARNESS_TRY(writer_.write_plain(test_name_text(desc, max_name_len_)));
  switch (result.kind) {
    case Kind::Ok: HARNESS_TRY(writer_.write_pretty("ok", term::GREEN)); break;
    case Kind::Failed:
    case Kind::FailedWithMessage: HARNESS_TRY(writer_.write_pretty("FAILED", term::RED)); break;
    case Kind::Ignored: {
      std::string word = "ignored";
      // A reason from ignore_reason is joined to the word and the whole is yellow, for example
      // "ignored, slow".
      if (const auto reason = model::ignore_reason(desc, result)) word += ", " + std::string(*reason);
      HARNESS_TRY(writer_.write_pretty(word, term::YELLOW));
      break;
    }
    case Kind::Bench:
      HARNESS_TRY(writer_.write_pretty("bench", term::CYAN));
      // Only the word is coloured; the sample statistics follow in plain text.
      HARNESS_TRY(writer_.write_plain(": " + bench::fmt_bench_samples(result.samples.ns_iter_summ, result.samples.mb_s)));
      break;
    case Kind::TimedFailed: HARNESS_TRY(writer_.write_pretty("FAILED (time limit exceeded)", term::RED)); break;
  }
  HARNESS_TRY(write_time(desc, exec_time));
  return writer_.write_plain("\n");
}

IoResult<void> PrettyFormatter::write_time(const model::TestDesc& desc,
                                           const std::optional<model::TestExecTime>& exec_time) {
  // No timing is written unless time options were given and a time was measured for this test.
  if (!time_options_ || !exec_time) return {};
  const std::string text = " <" + exec_time->to_string() + ">";
  // The limits are consulted only with colour on, and critical is tested first, so a time past
  // both limits is red; without colour the time is plain.
  if (writer_.use_color()) {
    if (time_options_->is_critical(desc, *exec_time)) return writer_.write_pretty(text, term::RED);
    if (time_options_->is_warn(desc, *exec_time)) return writer_.write_pretty(text, term::YELLOW);
  }
  return writer_.write_plain(text);
}

IoResult<bool> PrettyFormatter::write_run_finish(const console::ConsoleTestState& state) {
  // Successes are listed only when display_output is set, and the failure blocks only when the run
  // failed, each skipped when its list is empty. The summary is always written, and the verdict is
  // true exactly when no test failed.
  if (state.options.display_output) HARNESS_TRY(write_results(writer_, state.not_failures, "\nsuccesses:\n"));
  const bool success = state.failed == 0;
  if (!success) {
    if (!state.failures.empty()) HARNESS_TRY(write_results(writer_, state.failures, "\nfailures:\n"));
    if (!state.time_failures.empty())
      HARNESS_TRY(write_results(writer_, state.time_failures, "\nfailures (time limit exceeded):\n"));
  }
  HARNESS_TRY(write_summary(writer_, state, success));
  return success;
}

IoResult<void> PrettyFormatter::write_merged_doctests_times(double total, double compilation) {
  return writer_.write_plain(merged_doctests_text(total, compilation));
}

}  // namespace harness::formatters
