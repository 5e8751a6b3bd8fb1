// Process-wide services: ending the process at once, and the number of
// processors this process may run on.
#pragma once

#include <cstddef>

namespace harness::platform {

// Flushes C stdio, then ends the process with the status WITHOUT running
// static destructors or atexit handlers: other threads may still be running
// and using them.
[[noreturn]] void exit_process(int status);

// The number of processors in this process's affinity mask; 0 when unknown.
std::size_t available_cpus();

}  // namespace harness::platform
