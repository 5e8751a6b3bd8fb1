/*
 * Implements the signal-safe operations with bare system calls, mapping each result to a bool.
 */
#include "harness/platform/signal_safe_io.hpp"

#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace harness::platform {

bool write_all_signal_safe(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes would loop for ever, so it fails like an error.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Truncating keeps the old offset, so a later write would leave a gap; lseek moves it back.
bool truncate_signal_safe(int fd) noexcept { return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0; }

bool rename_signal_safe(const char* from, const char* to) noexcept { return ::rename(from, to) == 0; }

void pause_signal_safe(unsigned micros) noexcept {
  timespec wait{0, static_cast<long>(micros) * 1000L};
  (void)::nanosleep(&wait, nullptr);
}

}  // namespace harness::platform
