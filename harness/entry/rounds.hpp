// Repeated runs (HARNESS_REPEAT): the selected tests run once per round,
// each round reported in full after a `round K of N` line.
#pragma once

#include <vector>

#include "harness/cli/options.hpp"
#include "harness/model/test_fn.hpp"
#include "harness/support/io_error.hpp"

namespace harness::entry {

// Runs and reports the rounds opts.ci asks for (one: a plain run, nothing
// added). With shuffling, round K uses the run's seed plus K - 1. Stops
// after the first failed round when until_fail is set. Returns true when
// every round passed, or the first output error.
support::IoResult<bool> run_rounds(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests);

}  // namespace harness::entry
