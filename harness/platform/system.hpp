// Process-wide services: ending the process at once, safe standard
// descriptors, the number of processors this process may run on, and a
// thread's processor time.
#pragma once

#include <chrono>
#include <cstddef>

namespace harness::platform {

// Flushes standard output and C stdio, then ends the process with the
// status WITHOUT running static destructors or atexit handlers: other
// threads may still be running and using them.
[[noreturn]] void exit_process(int status);

// Writes out what standard output still buffers, then aborts (SIGABRT).
[[noreturn]] void abort_process();

// Makes sure descriptors 0, 1 and 2 are open (on /dev/null where they were
// closed), so that no file opened later becomes standard output.
void secure_standard_io();

// Ignores SIGPIPE, so that writing to a closed pipe fails with EPIPE (an
// I/O error the harness reports) instead of ending the process silently.
// Child processes started through process.hpp get the default back.
void ignore_broken_pipe_signal();

// For a test's child process: the kernel kills this process when the thread
// that started it ends (the runner was stopped or killed), so that no test
// outlives its run. Ends the process at once when the parent is already
// gone.
void die_with_parent();

// The number of processors in this process's affinity mask; 0 when unknown.
std::size_t available_cpus();

// The processor time the calling thread has used so far; zero when the
// system cannot tell.
std::chrono::nanoseconds thread_cpu_time();

}  // namespace harness::platform
