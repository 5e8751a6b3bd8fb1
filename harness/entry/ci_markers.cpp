// Creating and removing the CI marker files; the paths come from cli.
#include "harness/entry/ci_markers.hpp"

#include <utility>

#include "harness/platform/file.hpp"

namespace harness::entry {

std::expected<void, MarkerError> create_ci_markers(const cli::CiOptions& ci) {
  const std::pair<const char*, const std::optional<std::string>*> markers[] = {
      {"TEST_SHARD_STATUS_FILE", &ci.shard_status_file},
      {"TEST_PREMATURE_EXIT_FILE", &ci.premature_exit_file},
  };
  for (const auto& [variable, path] : markers) {
    if (!*path) continue;
    if (auto created = platform::File::create_truncate(**path); !created)
      return std::unexpected(MarkerError{variable, **path, std::move(created).error()});
  }
  return {};
}

void remove_premature_exit_marker(const cli::CiOptions& ci) {
  if (ci.premature_exit_file) (void)platform::remove_file(*ci.premature_exit_file);
}

}  // namespace harness::entry
