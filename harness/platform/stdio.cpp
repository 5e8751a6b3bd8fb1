#include "harness/platform/stdio.hpp"

#include <unistd.h>

#include <cerrno>

namespace harness::platform {

std::recursive_mutex& stdout_mutex() {
  // Leaked on purpose: detached threads may still write during exit.
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

std::recursive_mutex& stderr_mutex() {
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

support::IoResult<void> write_all_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return support::io_fail_errno(errno);
    }
    if (written == 0)
      return support::io_fail(
          support::IoError::custom(support::IoErrorKind::WriteZero, "failed to write whole buffer"));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

support::IoResult<void> stdout_write_all(std::string_view bytes) {
  std::lock_guard lock(stdout_mutex());
  return write_all_fd(STDOUT_FILENO, bytes);
}

support::IoResult<void> stderr_write_all(std::string_view bytes) {
  std::lock_guard lock(stderr_mutex());
  return write_all_fd(STDERR_FILENO, bytes);
}

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace harness::platform
