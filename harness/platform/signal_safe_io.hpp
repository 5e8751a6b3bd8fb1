// File operations that are safe inside a signal handler or an exit hook:
// no memory is taken and no lock is waited for. Errors are reported as
// false only; whoever calls these is ending the process.
#pragma once

#include <string_view>

namespace harness::platform {

// Writes every byte to the descriptor, retrying interrupted writes.
bool write_all_signal_safe(int fd, std::string_view bytes) noexcept;
// Empties the file and moves its offset back to its start.
bool truncate_signal_safe(int fd) noexcept;
// Replaces `to` by `from` in one step.
bool rename_signal_safe(const char* from, const char* to) noexcept;
// Waits about `micros` microseconds.
void pause_signal_safe(unsigned micros) noexcept;

}  // namespace harness::platform
