/*
 * Lists the selected tests without running them. A formatter chosen by output format writes the
 * start, then one entry per test, then the finish. While it does, a discovery state counts tests,
 * benchmarks and ignored entries and copies each entry into the log file. The state is created
 * before the loop because the finish reads its counts.
 */
#include "harness/console/list_console.hpp"

#include <memory>

#include "harness/console/test_state.hpp"
#include "harness/formatters/json.hpp"
#include "harness/formatters/pretty.hpp"
#include "harness/formatters/terse.hpp"
#include "harness/selection/filter.hpp"

namespace harness::console {

namespace {

// Terse and Json get their own formatters. Pretty and Junit both fall through to the pretty
// formatter, so a JUnit request lists in the pretty form.
std::unique_ptr<formatters::OutputFormatter> listing_formatter(const cli::TestOpts& opts) {
  using formatters::OutputLocation;
  // Standard output stays locked for the whole listing unless it is a
  // terminal.
  auto terminal = term::stdout();
  OutputLocation out = terminal ? OutputLocation::term(std::move(terminal))
                                : OutputLocation::raw(std::make_unique<formatters::LockedStdoutOutput>());
  switch (opts.format) {
    case cli::OutputFormat::Terse:
      return std::make_unique<formatters::TerseFormatter>(std::move(out), false, 0, false);
    case cli::OutputFormat::Json: return std::make_unique<formatters::JsonFormatter>(std::move(out));
    case cli::OutputFormat::Pretty:
    case cli::OutputFormat::Junit: break;
  }
  return std::make_unique<formatters::PrettyFormatter>(std::move(out), false, 0, false, std::nullopt);
}

}  // namespace

support::IoResult<void> list_tests_console(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests) {
  auto out = listing_formatter(opts);
  auto created = ConsoleTestDiscoveryState::create(opts);
  if (!created) return std::unexpected(std::move(created).error());
  ConsoleTestDiscoveryState& state = *created;
  HARNESS_TRY(out->write_discovery_start());
  for (const auto& test : selection::filter_tests(opts, std::move(tests))) {
    const bool is_bench = test.testfn.is_bench();
    // Benchmarks and tests are counted apart, and an ignored entry is counted in ignored as well
    // as in its kind, not instead of it.
    ++(is_bench ? state.benchmarks : state.tests);
    if (test.desc.ignore) ++state.ignored;
    const std::string_view kind = is_bench ? "benchmark" : "test";
    HARNESS_TRY(out->write_test_discovered(test.desc, kind));
    // The lambda builds the log text, such as "test a::b\n", only when a log file is open.
    HARNESS_TRY(state.write_log([&] { return std::string(kind) + " " + std::string(test.desc.name.as_slice()) + "\n"; }));
  }
  return out->write_discovery_finish(state);
}

}  // namespace harness::console
