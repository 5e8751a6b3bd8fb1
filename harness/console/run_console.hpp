// The console side of a run: formatter, counters, log file, verdict.
#pragma once

#include <vector>

#include "harness/cli/options.hpp"
#include "harness/console/test_state.hpp"
#include "harness/formatters/output_formatter.hpp"
#include "harness/model/event.hpp"

namespace harness::console {

// Runs the tests and reports them. Returns true when no test failed, or the
// first output error.
IoResult<bool> run_tests_console(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests);

// The callback of the run loop: log line, formatter, then the counters.
IoResult<void> on_test_event(model::TestEvent event, ConsoleTestState& state, formatters::OutputFormatter& out);

// The name's byte length for a benchmark (padded on the right), else 0.
std::size_t len_if_padded(const model::TestDescAndFn& test);

// The padding column: the name length of the last test with the greatest
// len_if_padded; 0 for an empty list.
std::size_t max_name_len(const std::vector<model::TestDescAndFn>& tests);

}  // namespace harness::console
