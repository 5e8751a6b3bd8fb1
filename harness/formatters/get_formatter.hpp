// Chooses the run's formatter from the options.
#pragma once

#include <memory>

#include "harness/cli/options.hpp"
#include "harness/formatters/output_formatter.hpp"

namespace harness::formatters {

// The formatter for the options' format, writing to a terminal on standard
// output when one can be made. `max_name_len` is the padding column.
std::unique_ptr<OutputFormatter> get_formatter(const cli::TestOpts& opts, std::size_t max_name_len);

}  // namespace harness::formatters
