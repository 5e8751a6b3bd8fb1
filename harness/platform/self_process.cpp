/*
 * Implements self_process.hpp: the self path through /proc, and how a child ended, read from its
 * raw wait status with the W* macros.
 */
#include "harness/platform/self_process.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

namespace harness::platform {

// This link names the running executable itself, so it resolves whatever the current directory is
// now.
std::string self_executable() { return "/proc/self/exe"; }

std::string describe_wait_status(int wait_status) {
  if (WIFEXITED(wait_status)) return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int signal = WTERMSIG(wait_status);
    std::string text = "was killed by signal " + std::to_string(signal);
    // sigabbrev_np gives null for an unknown signal, and the name is then left out.
    if (const char* name = ::sigabbrev_np(signal)) text += std::string(" (SIG") + name + ")";
    return text;
  }
  return "ended with wait status " + std::to_string(wait_status);
}

bool ended_abnormally(int wait_status) {
  return WIFSIGNALED(wait_status) || (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) != 0);
}

int exit_status(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

void unset_env_var(const char* name) { ::unsetenv(name); }

}  // namespace harness::platform
