// Process-wide services: ending the process at once, the number of
// processors this process may run on, and a thread's processor time.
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

// The number of processors in this process's affinity mask; 0 when unknown.
std::size_t available_cpus();

// The processor time the calling thread has used so far; zero when the
// system cannot tell.
std::chrono::nanoseconds thread_cpu_time();

}  // namespace harness::platform
