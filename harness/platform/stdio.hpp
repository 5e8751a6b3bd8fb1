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

// Standard output is line-buffered: stdout_write_all adds the bytes to one
// process-wide buffer (guarded by stdout_mutex()) and writes the buffer out
// through its last line feed, or all of it past 64 KiB. Bytes keep their
// order; a failed write drops what was pending and returns the error.
support::IoResult<void> stdout_write_all(std::string_view bytes);
// Turns the line buffer off (false) or on (true, the default); turning it
// off writes out what is pending. Off for a process whose tests may end it
// abruptly (_exit, a crash) and whose every byte must still arrive.
void set_stdout_line_buffering(bool on);

// Writes out every pending byte of standard output, a partial line too.
support::IoResult<void> stdout_flush();
// For a person watching: flushes a partial line when standard output is a
// terminal; elsewhere the line waits for its end (readers of a pipe or file
// see the same lines either way).
support::IoResult<void> stdout_flush_for_reader();
// Before the process may end (exit, abort) or a child may write to the same
// descriptor: flushes standard output, waiting at most a moment for its
// lock. Never fails.
void stdout_flush_before_end() noexcept;

// Writes standard error at once, under its lock, after flushing what
// standard output holds, so the two streams keep their relative order.
support::IoResult<void> stderr_write_all(std::string_view bytes);

// For the copy made by fork(): new stream locks, and an empty standard
// output buffer (what it held is the original's to write). The old state is
// left untouched, as another thread may have been changing it.
void reset_standard_streams_after_fork() noexcept;

// Whether the harness's standard output is a terminal.
bool stdout_is_terminal();

// While a machine-readable report goes to standard output: the harness
// keeps writing to a private duplicate of descriptor 1, and descriptor 1
// itself is pointed at standard error, so that nothing a test writes to
// descriptor 1 (write(2), a child process, unsynchronised stdio) lands
// inside the report. Returns false, changing nothing, when the descriptors
// cannot be arranged. restore_raw_stdout undoes it.
bool divert_raw_stdout_to_stderr();
void restore_raw_stdout();

}  // namespace harness::platform
