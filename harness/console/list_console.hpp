// The listing: every selected test and benchmark, one per line, then the
// counts; optionally the same list in the log file.
#pragma once

#include <vector>

#include "harness/cli/options.hpp"
#include "harness/model/test_fn.hpp"
#include "harness/support/io_error.hpp"

namespace harness::console {

support::IoResult<void> list_tests_console(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests);

}  // namespace harness::console
