// Child processes: start an executable with extra environment variables,
// collect or inherit its output, and wait for its raw status.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/support/io_error.hpp"

namespace harness::platform {

struct ChildOutput {
  int wait_status = 0;  // as waitpid reports it: WIFEXITED, WTERMSIG, ...
  std::string out;      // empty unless output was collected
  std::string err;
  bool timed_out = false;  // ended by run_child at its deadline
};

// How long a child stopped at its deadline gets between SIGTERM and SIGKILL.
inline constexpr std::chrono::milliseconds kStopGrace{500};

using EnvList = std::vector<std::pair<std::string, std::string>>;

// Starts `program` with no arguments (argv[0] is `program`; a name without
// a slash is searched in PATH), this process's environment plus `extra_env`
// (replacing variables of the same name), standard input from /dev/null,
// and SIGPIPE at its default. With collect_output, standard output and
// error are read into separate buffers; otherwise the child inherits them.
// Waits for the child's end. A child that cannot be started is an error
// (e.g. NotFound), never a status; so is a name or value holding a NUL
// byte, or a variable name that is empty or holds '='.
// With a deadline, a child still running then gets SIGTERM, and SIGKILL
// kStopGrace later; the output it wrote until then is kept. Output pipes
// that a grandchild holds open after the child's end are read only while
// they keep delivering (up to kStopGrace of silence), never waited for.
std::expected<ChildOutput, support::IoError> run_child(
    const std::string& program, const EnvList& extra_env, bool collect_output,
    std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// Everything run_child can be asked for, with arguments after argv[0] and
// variables of this process's environment that the child must not see.
struct ChildCommand {
  std::string program;
  std::vector<std::string> args;
  EnvList extra_env;
  std::vector<std::string> removed_env;
  bool collect_output = true;
  std::optional<std::chrono::steady_clock::time_point> deadline;
};
std::expected<ChildOutput, support::IoError> run_child(const ChildCommand& command);

// The environment run_child passes: `base` ("NAME=value" entries) with the
// extra variables replacing or appended, in base order then extra order.
std::vector<std::string> merged_environment(const std::vector<std::string>& base,
                                            const EnvList& extra_env,
                                            const std::vector<std::string>& removed = {});

}  // namespace harness::platform
