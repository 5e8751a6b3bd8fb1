// The files a CI system watches while a suite runs: the shard status file
// (says sharding is understood) and the premature-exit marker (present
// while the harness runs, so an unexpected end of the process shows).
#pragma once

#include <expected>
#include <string>

#include "harness/cli/options.hpp"
#include "harness/support/io_error.hpp"

namespace harness::entry {

// Which marker could not be created, and why.
struct MarkerError {
  std::string variable;
  std::string path;
  support::IoError error;
};

// Touches TEST_SHARD_STATUS_FILE and creates TEST_PREMATURE_EXIT_FILE, each
// when set, in that order; stops at the first that fails.
std::expected<void, MarkerError> create_ci_markers(const cli::CiOptions& ci);

// Removes the premature-exit marker when set; errors are ignored, the
// harness is ending anyway.
void remove_premature_exit_marker(const cli::CiOptions& ci);

}  // namespace harness::entry
