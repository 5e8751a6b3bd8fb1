/*
 * Runs the selected tests and reports each event. run_tests_console builds the formatter and the
 * state, hands on_test_event to the run loop, times the whole run and asks the formatter for the
 * verdict. on_test_event keeps the order log line, formatter, counters, so the formatter's
 * write_result sees the counts from before this test is added. max_name_len gives the formatter
 * its padding column.
 */
#include "harness/console/run_console.hpp"

#include <chrono>

#include "harness/execution/run_tests.hpp"
#include "harness/formatters/get_formatter.hpp"
#include "harness/formatters/report_file.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/stdio.hpp"

namespace harness::console {

// Only names padded on the right count, so a test padded any other way gives 0 whatever its name
// length.
std::size_t len_if_padded(const model::TestDescAndFn& test) {
  return test.testfn.padding() == model::NamePadMode::OnRight ? test.desc.name.as_slice().size() : 0;
}

std::size_t max_name_len(const std::vector<model::TestDescAndFn>& tests) {
  // The last of the tests with the greatest value wins; its plain name
  // length is the column.
  const model::TestDescAndFn* widest = nullptr;
  for (const auto& test : tests) {
    // Because of >=, the last of equal values wins. For benchmarks of length 5 and 3 the column is
    // 5. If no test is padded on the right, every value is 0, so the last test's own name length
    // is returned rather than 0.
    if (widest == nullptr || len_if_padded(test) >= len_if_padded(*widest)) widest = &test;
  }
  return widest == nullptr ? 0 : widest->desc.name.as_slice().size();
}

IoResult<void> on_test_event(model::TestEvent event, ConsoleTestState& state, formatters::OutputFormatter& out) {
  return std::visit(
      [&](auto& e) -> IoResult<void> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, model::event::RunStart>) {
          // total comes from RunStart, and the check after the run compares it with the number of
          // results counted.
          state.total = e.test_count;
          return out.write_run_start(e.test_count, e.shuffle_seed);
        } else if constexpr (std::is_same_v<E, model::event::TestStart>) {
          return out.write_test_start(e.desc);
        } else if constexpr (std::is_same_v<E, model::event::Timeout>) {
          return out.write_timeout(e.desc);
        } else if constexpr (std::is_same_v<E, model::event::FilteredOut>) {
          // The filtered-out count is only stored here and writes nothing.
          state.filtered_out = e.count;
          return {};
        } else {
          model::CompletedTest& completed = e.completed;
          HARNESS_TRY(state.write_log_result(completed.desc, completed.result, completed.exec_time));
          HARNESS_TRY(out.write_result(completed.desc, completed.result, completed.exec_time, completed.stdout, state));
          // The completed test is moved into the counters last, because the log and formatter
          // writes before it still read it.
          handle_test_result(state, std::move(completed));
          return {};
        }
      },
      event);
}

namespace {

// With filters foo and bar this gives "error: no test matches the filters `foo` `bar`
// (HARNESS_NO_TESTS=error)".
std::string no_tests_message(const std::vector<std::string>& filters) {
  if (filters.empty()) return "error: the run selected no test (HARNESS_NO_TESTS=error)\n";
  std::string message = "error: no test matches the filters";
  for (const auto& filter : filters) message += " `" + filter + "`";
  return message + " (HARNESS_NO_TESTS=error)\n";
}

}  // namespace

// Returns false when the formatter's verdict is a failure, and also when a whole run selects
// nothing while no_tests_is_error is set.
IoResult<bool> run_tests_console(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests) {
  // With XML_OUTPUT_FILE the run is also reported as JUnit into that file.
  auto out = formatters::with_junit_file(formatters::get_formatter(opts, max_name_len(tests)), opts.ci.xml_output_file);
  // If the formatter or its JUnit file cannot be set up, the error is returned before any test
  // runs.
  if (!out) return std::unexpected(std::move(out).error());
  auto created = ConsoleTestState::create(opts);
  if (!created) return std::unexpected(std::move(created).error());
  ConsoleTestState& state = *created;
  const auto start = std::chrono::steady_clock::now();
  formatters::OutputFormatter& formatter = **out;
  HARNESS_TRY(execution::run_tests(opts, std::move(tests), [&](model::TestEvent event) {
    return on_test_event(std::move(event), state, formatter);
  }));
  state.exec_time = model::TestSuiteExecTime{std::chrono::steady_clock::now() - start};
  // Without fail_fast, every announced test must have reached a result. A fail_fast run may stop
  // early, so the count is checked only when fail_fast is off.
  if (!opts.fail_fast && state.current_test_count() != state.total)
    platform::panic("assertion failed: opts.fail_fast || st.current_test_count() == st.total");
  auto verdict = formatter.write_run_finish(state);
  // Only a successful verdict can be turned into false here; an output error from write_run_finish
  // is returned unchanged.
  if (verdict && state.total == 0 && opts.ci.no_tests_is_error && !opts.ci.shard) {
    // A shard may rightly get nothing; a whole run that selects no test is
    // a broken command line.
    HARNESS_TRY(platform::stderr_write_all(no_tests_message(opts.filters)));
    return false;
  }
  return verdict;
}

}  // namespace harness::console
