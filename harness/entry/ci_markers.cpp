// Creating and removing the CI marker files; the paths come from cli.
#include "harness/entry/ci_markers.hpp"

#include <utility>

#include "harness/platform/stdio.hpp"

namespace harness::entry {
namespace {

using support::IoResult;

// The status file only says "sharding is understood": its content does not
// matter, so a character device such as /dev/null does as well as a file.
IoResult<void> touch_status_file(const std::string& path) {
  const platform::PathKind kind = platform::path_kind(path);
  if (kind != platform::PathKind::Missing && kind != platform::PathKind::Regular &&
      kind != platform::PathKind::CharDevice) {
    return support::io_fail(support::IoError::custom(
        support::IoErrorKind::InvalidInput, "it is " + std::string(platform::path_kind_name(kind)) + ", not a regular file"));
  }
  auto file = platform::File::open_output(path);
  if (!file) return std::unexpected(std::move(file).error());
  return {};
}

}  // namespace

std::expected<CreatedMarkers, MarkerError> create_ci_markers(const cli::CiOptions& ci) {
  CreatedMarkers created;
  if (ci.shard_status_file) {
    if (auto touched = touch_status_file(*ci.shard_status_file); !touched)
      return std::unexpected(MarkerError{"TEST_SHARD_STATUS_FILE", *ci.shard_status_file, std::move(touched).error()});
  }
  if (!ci.premature_exit_file) return created;
  const std::string& path = *ci.premature_exit_file;
  auto file = platform::File::create_new(path);
  if (!file && file.error().kind == support::IoErrorKind::AlreadyExists) {
    const platform::PathKind kind = platform::path_kind(path);
    if (kind == platform::PathKind::Regular) {
      // Not ours to remove: a marker left by an earlier run, or a file
      // someone else owns.
      (void)platform::stderr_write_all("note: TEST_PREMATURE_EXIT_FILE `" + path +
                                       "` existed before this run; it is left in place\n");
      return created;
    }
    return std::unexpected(MarkerError{
        "TEST_PREMATURE_EXIT_FILE", path,
        support::IoError::custom(support::IoErrorKind::InvalidInput,
                                 "it is " + std::string(platform::path_kind_name(kind)) + ", not a regular file")});
  }
  if (!file) return std::unexpected(MarkerError{"TEST_PREMATURE_EXIT_FILE", path, std::move(file).error()});
  auto id = file->id();
  if (!id) return std::unexpected(MarkerError{"TEST_PREMATURE_EXIT_FILE", path, std::move(id).error()});
  created.premature_exit_path = path;
  created.premature_exit_id = *id;
  return created;
}

void remove_premature_exit_marker(const CreatedMarkers& markers) {
  if (markers.premature_exit_path)
    platform::remove_file_if_same(*markers.premature_exit_path, markers.premature_exit_id);
}

}  // namespace harness::entry
