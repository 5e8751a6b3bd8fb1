// Per-thread output capture: the sink a thread's printing goes to, and the
// dispatch that routes the standard streams to it.
//
// Captured: std::cout, std::cerr, std::clog, their wide forms (written as
// UTF-8) and the C streams stdout/stderr (printf, puts, putchar,
// fwrite/fputs/fprintf to stdout or stderr) once install_stream_dispatch()
// has run. NOT captured: raw write(2) on descriptors 1 and 2, and the
// harness's own console (stdio.hpp).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "harness/platform/thread.hpp"
#include "harness/support/io_error.hpp"

namespace harness::platform {

// The bytes one test printed, shared by the test's threads; every member is
// guarded by `mutex`.
struct CaptureSink {
  std::mutex mutex;
  std::string bytes;
  // Set when the test has ended: later output of threads it started goes to
  // the real streams instead, never into another test's report.
  bool closed = false;
  // Set when the test was given up on (its time limit passed): later
  // output of its threads goes nowhere.
  bool dropped = false;
  // The message of the first panic of a thread the test started, while the
  // test still ran; the test then fails.
  std::optional<std::string> thread_panic;

  // A copy of the bytes captured so far, taken under the lock.
  std::string contents() {
    std::lock_guard lock(mutex);
    return bytes;
  }

  // Closes the sink and returns what it holds.
  std::string close() {
    std::lock_guard lock(mutex);
    closed = true;
    return std::move(bytes);
  }

  // Closes the sink for good: what it holds is returned, what comes later
  // is discarded.
  std::string drop() {
    std::lock_guard lock(mutex);
    closed = dropped = true;
    return std::move(bytes);
  }
};

using SinkRef = std::shared_ptr<CaptureSink>;

// Installs `sink` (or none, when null) as the calling thread's capture and
// returns the one installed before. The calling thread's unfinished line
// goes to the previous sink first. While the thread is exiting, nothing is
// installed and null is returned.
SinkRef set_output_capture(SinkRef sink);
// The calling thread's sink, left in place; null when none is installed.
SinkRef current_output_capture();
// Moves the calling thread's unfinished line (bytes after its last line
// feed) into its sink now, e.g. before the process aborts.
void flush_pending_output();

// For the copy made by fork(), on the forking thread: drops its capture
// without handing on its unfinished line (both belong to the original's
// test), so that the copy writes to the real streams.
void forget_output_capture_after_fork() noexcept;

// Routes the standard streams through the dispatch below, from now on and
// for every thread. Idempotent and thread-safe, but it swaps the global
// stream objects: call it before other threads start printing. Threads
// without a sink keep writing to descriptors 1 and 2, unbuffered.
void install_stream_dispatch();
// Puts the dispatch back on the iostreams where something replaced it
// (a call to sync_with_stdio(false), a test's own rdbuf), after flushing
// what the replacement holds. Cheap when nothing was replaced.
void repair_stream_dispatch();

// The dispatch itself: a thread with a sink adds its bytes to it a whole
// line at a time (so that lines of the test's threads never tear);
// otherwise the bytes go to descriptor 1 (2) under its stdio.hpp lock.
support::IoResult<void> write_stdout(std::string_view bytes);
support::IoResult<void> write_stderr(std::string_view bytes);

// While on, what a thread without a sink writes through write_stdout goes to
// standard error instead, so that it cannot break a machine-readable report
// on standard output. Off at start.
void set_uncaptured_stdout_to_stderr(bool on);

// A thread-start hook that gives each new thread its starter's sink (the
// same sink, shared; or none).
ThreadStartHook capture_inheriting_hook();

}  // namespace harness::platform
