// Per-thread output capture: the sink a thread's printing goes to, and the
// dispatch that routes the standard streams to it.
//
// Captured: std::cout, std::cerr, std::clog and the C streams stdout/stderr
// (printf, puts, putchar, fwrite/fputs/fprintf to stdout or stderr) once
// install_stream_dispatch() has run. NOT captured: raw write(2) on
// descriptors 1 and 2, the wide streams (std::wcout, ...), iostreams after a
// later sync_with_stdio(false), and the harness's own console (stdio.hpp).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "harness/platform/thread.hpp"
#include "harness/support/io_error.hpp"

namespace harness::platform {

// The bytes one test printed; shared by the test's threads, guarded by `mutex`.
struct CaptureSink {
  std::mutex mutex;
  std::string bytes;

  // A copy of the bytes captured so far, taken under the lock.
  std::string contents() {
    std::lock_guard lock(mutex);
    return bytes;
  }
};

using SinkRef = std::shared_ptr<CaptureSink>;

// Installs `sink` (or none, when null) as the calling thread's capture and
// returns the one installed before. While the thread is exiting, nothing is
// installed and null is returned.
SinkRef set_output_capture(SinkRef sink);
// The calling thread's sink, left in place; null when none is installed.
SinkRef current_output_capture();

// Routes the standard streams through the dispatch below, from now on and
// for every thread. Idempotent and thread-safe, but it swaps the global
// stream objects: call it before other threads start printing. Threads
// without a sink keep writing to descriptors 1 and 2, unbuffered.
void install_stream_dispatch();

// The dispatch itself: appends to the calling thread's sink when one is
// installed, otherwise writes to descriptor 1 (2) under its stdio.hpp lock.
support::IoResult<void> write_stdout(std::string_view bytes);
support::IoResult<void> write_stderr(std::string_view bytes);

// A thread-start hook that gives each new thread its starter's sink (the
// same sink, shared; or none).
ThreadStartHook capture_inheriting_hook();

}  // namespace harness::platform
