// The real standard streams, written directly through their descriptors.
// The harness's own console output goes through here and never reaches a
// test's capture.
#pragma once

#include <mutex>
#include <string_view>

#include "harness/support/io_error.hpp"

namespace harness::platform {

// Re-entrant locks of standard output and standard error. Held for one write
// by ordinary writers; the panic hook may hold them until the process aborts.
std::recursive_mutex& stdout_mutex();
std::recursive_mutex& stderr_mutex();

// Writes every byte to the descriptor: retries interrupted writes, fails
// with the OS error, or with a WriteZero error when a write accepts nothing.
support::IoResult<void> write_all_fd(int fd, std::string_view bytes);

// write_all_fd on descriptor 1 or 2 while holding that stream's lock.
support::IoResult<void> stdout_write_all(std::string_view bytes);
support::IoResult<void> stderr_write_all(std::string_view bytes);

// Whether standard output (descriptor 1) is a terminal.
bool stdout_is_terminal();

}  // namespace harness::platform
