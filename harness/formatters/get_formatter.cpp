#include "harness/formatters/get_formatter.hpp"

#include "harness/formatters/json.hpp"
#include "harness/formatters/junit.hpp"
#include "harness/formatters/pretty.hpp"
#include "harness/formatters/terse.hpp"
#include "harness/selection/concurrency.hpp"

namespace harness::formatters {

std::unique_ptr<OutputFormatter> get_formatter(const cli::TestOpts& opts, std::size_t max_name_len) {
  // The terminal is set up before the format is looked at, so the JSON and
  // JUnit formats also write through it.
  OutputLocation out = stdout_location();
  const std::size_t threads = opts.test_threads ? *opts.test_threads : selection::get_concurrency();
  const bool is_multithreaded = threads > 1;
  switch (opts.format) {
    case cli::OutputFormat::Pretty: break;
    case cli::OutputFormat::Terse:
      return std::make_unique<TerseFormatter>(std::move(out), opts.use_color(), max_name_len, is_multithreaded);
    case cli::OutputFormat::Json: return std::make_unique<JsonFormatter>(std::move(out));
    case cli::OutputFormat::Junit: return std::make_unique<JunitFormatter>(std::move(out));
  }
  return std::make_unique<PrettyFormatter>(std::move(out), opts.use_color(), max_name_len, is_multithreaded,
                                           opts.time_options);
}

}  // namespace harness::formatters
