// The variables a CI system sets to split a run across processes and to
// collect its report: TEST_TOTAL_SHARDS, TEST_SHARD_INDEX,
// TEST_SHARD_STATUS_FILE, XML_OUTPUT_FILE and TEST_PREMATURE_EXIT_FILE.
#pragma once

#include "harness/cli/options.hpp"

namespace harness::cli {

// Reads the variables once. Unset, empty and non-UTF-8 paths count as
// absent; relative paths are made absolute against the current directory. The shard pair must come together: TEST_TOTAL_SHARDS a positive
// integer and TEST_SHARD_INDEX an integer below it; anything else stops the
// program with a message (status 101), like other malformed variables.
// HARNESS_NO_TESTS (an extension) is `error` or `ok` (the default, also
// when unset or empty); HARNESS_REPEAT (an extension) is a positive round
// count N or `until-fail:N` (unset or empty: one round);
// HARNESS_TEST_TIMEOUT_MS (an extension) is a number of milliseconds (unset,
// empty or 0: no limit).
CiOptions read_ci_env();

}  // namespace harness::cli
