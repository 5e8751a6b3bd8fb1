// The files a CI system watches while a suite runs: the shard status file
// (says sharding is understood) and the premature-exit marker (present
// while the harness runs, so an unexpected end of the process shows).
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "harness/cli/options.hpp"
#include "harness/platform/file.hpp"
#include "harness/support/io_error.hpp"

namespace harness::entry {

// Which marker could not be created, and why.
struct MarkerError {
  std::string variable;
  std::string path;
  support::IoError error;
};

// The premature-exit marker this run created, if any: only that file is
// removed at a normal end.
struct CreatedMarkers {
  std::optional<std::string> premature_exit_path;
  platform::FileId premature_exit_id;
};

// Touches TEST_SHARD_STATUS_FILE and creates TEST_PREMATURE_EXIT_FILE, each
// when set, in that order; stops at the first that fails. Neither waits on
// a FIFO; what is neither a regular file nor (for the status file) a
// character device is refused. A premature-exit marker that already exists
// as a regular file is left as it is, with a note on standard error, and
// is not removed at the end.
std::expected<CreatedMarkers, MarkerError> create_ci_markers(const cli::CiOptions& ci);

// Removes the premature-exit marker when this run created it and it is
// still that file; errors are ignored, the harness is ending anyway.
void remove_premature_exit_marker(const CreatedMarkers& markers);

}  // namespace harness::entry
