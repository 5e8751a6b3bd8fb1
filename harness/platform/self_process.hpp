// Starting this same program again, and telling how a child process ended.
#pragma once

#include <string>

namespace harness::platform {

// The path that starts this program again, wherever the current directory
// has moved since it started.
std::string self_executable();

// How a child ended, from its wait status: "exited with status 3",
// "was killed by signal 6 (SIGABRT)".
std::string describe_wait_status(int wait_status);

// Whether the child ended by a signal or exited with a non-zero status;
// the exit status, or -1 when it did not exit.
bool ended_abnormally(int wait_status);
int exit_status(int wait_status);

// Removes a variable from this process's environment, so that programs it
// starts later do not see it. Only while no other thread reads the
// environment (at start-up).
void unset_env_var(const char* name);

}  // namespace harness::platform
