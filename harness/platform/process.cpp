// run_child on posix_spawnp: CLOEXEC pipes, poll on both and on a pidfd
// for the child's end, waitpid.
#include "harness/platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>

#include "harness/platform/stdio.hpp"

extern char** environ;

namespace harness::platform {
namespace {

using support::IoError;
using support::IoErrorKind;
using support::IoResult;

// An owned descriptor, closed when dropped.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() noexcept {
    if (fd_ >= 0) ::close(fd_);  // never retried: the descriptor is gone either way
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

IoResult<Pipe> make_pipe() {
  int fds[2];
  // CLOEXEC: a child spawned by another thread must not hold our ends open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return support::io_fail_errno(errno);
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

IoError invalid_input(std::string message) {
  return IoError::custom(IoErrorKind::InvalidInput, std::move(message));
}

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

IoResult<void> validate(const std::string& program, const EnvList& extra_env) {
  if (has_nul(program)) return support::io_fail(invalid_input("program path contains a nul byte"));
  for (const auto& [name, value] : extra_env) {
    if (name.empty() || name.find('=') != std::string::npos)
      return support::io_fail(invalid_input("invalid environment variable name: " + name));
    if (has_nul(name) || has_nul(value))
      return support::io_fail(invalid_input("environment variable contains a nul byte"));
  }
  return {};
}

// A snapshot of this process's variables; a concurrent setenv elsewhere is
// the caller's race, as with getenv.
std::vector<std::string> current_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

// Appends, or returns false when memory runs out (a child that prints
// without end must not take its parent down).
bool append_chunk(std::string& buffer, const char* data, std::size_t size) {
  try {
    buffer.append(data, size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

using Clock = std::chrono::steady_clock;

// A descriptor that becomes readable when the child ends, or none on a
// kernel without pidfd_open (the child's end is then seen by its pipes
// closing, or by polling waitpid).
Fd open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return Fd();
#endif
}

// Watches one child: stops it at its deadline (SIGTERM, then SIGKILL after
// the grace) and bounds the reading of its pipes after its end.
class ChildWatch {
 public:
  ChildWatch(pid_t pid, std::optional<Clock::time_point> deadline)
      : pid_(pid), pidfd_(open_pidfd(pid)), next_stop_(deadline.value_or(kNever)) {}

  int pidfd() const { return pidfd_.get(); }
  bool timed_out() const { return timed_out_; }

  // The child has ended (its pidfd became readable): what is still in its
  // pipes is read, but a grandchild holding them open is not waited for.
  void child_ended() {
    if (read_until_ == kNever) read_until_ = Clock::now() + kStopGrace;
    next_stop_ = kNever;
  }
  // The poll timeout until the next step is due, in milliseconds; -1: none.
  int poll_timeout() const {
    const Clock::time_point due = std::min(next_stop_, read_until_);
    if (due == kNever) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX));
  }
  // Takes the step that is due; returns true when reading should stop.
  bool step() {
    const auto now = Clock::now();
    if (now >= read_until_) return true;
    if (now < next_stop_) return false;
    if (!timed_out_) {
      timed_out_ = true;
      ::kill(pid_, SIGTERM);
      next_stop_ = now + kStopGrace;
    } else {
      ::kill(pid_, SIGKILL);
      next_stop_ = kNever;
      // Without a pidfd nothing else says the child is gone.
      if (pidfd_.get() < 0) read_until_ = now + kStopGrace;
    }
    return false;
  }

 private:
  static constexpr Clock::time_point kNever = Clock::time_point::max();

  pid_t pid_;
  Fd pidfd_;
  Clock::time_point next_stop_;
  Clock::time_point read_until_ = kNever;
  bool timed_out_ = false;
};

// Reads both pipes to their ends, whichever fills first, so a child that
// writes much to both never blocks on a full pipe.
IoResult<void> read_both(Pipe& out, Pipe& err, ChildOutput& result, ChildWatch& watch) {
  pollfd fds[3] = {{out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}, {watch.pidfd(), POLLIN, 0}};
  std::string* buffers[2] = {&result.out, &result.err};
  int open_count = 2;
  char chunk[16384];
  while (open_count > 0) {
    const int ready = ::poll(fds, 3, watch.poll_timeout());
    if (ready < 0) {
      if (errno == EINTR) continue;
      return support::io_fail_errno(errno);
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      watch.child_ended();
      fds[2].fd = -1;
    }
    if (watch.step()) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if ((fds[i].revents & POLLNVAL) != 0) return support::io_fail_errno(EBADF);
      const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        if (!append_chunk(*buffers[i], chunk, static_cast<std::size_t>(got))) {
          result.out = {};
          result.err = {};
          return support::io_fail(IoError::custom(IoErrorKind::OutOfMemory,
                                                  "out of memory"));
        }
      } else if (got == 0) {
        fds[i].fd = -1;  // poll skips negative descriptors
        --open_count;
      } else if (errno != EINTR && errno != EAGAIN) {
        return support::io_fail_errno(errno);
      }
    }
  }
  return {};
}

// Waits for the end of a child whose output is not collected, stopping it
// at its deadline.
IoResult<void> await_end(pid_t pid, ChildWatch& watch) {
  if (watch.pidfd() >= 0) {
    pollfd fd = {watch.pidfd(), POLLIN, 0};
    for (;;) {
      const int ready = ::poll(&fd, 1, watch.poll_timeout());
      if (ready < 0 && errno != EINTR) return support::io_fail_errno(errno);
      if (ready > 0) return {};
      watch.step();
    }
  }
  for (;;) {
    // WNOWAIT: the child stays for the wait that collects its status.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
      return {};
    watch.step();
    ::usleep(10000);
  }
}

IoResult<int> wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return support::io_fail_errno(errno);
  }
  return status;
}

// posix_spawn's attribute and file-action objects, destroyed when dropped.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::vector<std::string> merged_environment(const std::vector<std::string>& base,
                                            const EnvList& extra_env,
                                            const std::vector<std::string>& removed) {
  auto name_of = [](const std::string& entry) {
    return std::string_view(entry).substr(0, entry.find('='));
  };
  std::vector<std::string> merged;
  merged.reserve(base.size() + extra_env.size());
  for (const std::string& entry : base) {
    bool replaced = false;
    for (const auto& extra : extra_env) replaced = replaced || extra.first == name_of(entry);
    for (const auto& name : removed) replaced = replaced || name == name_of(entry);
    if (!replaced) merged.push_back(entry);
  }
  for (std::size_t i = 0; i < extra_env.size(); ++i) {
    // A later extra variable of the same name wins.
    bool overridden = false;
    for (std::size_t j = i + 1; j < extra_env.size(); ++j)
      overridden = overridden || extra_env[j].first == extra_env[i].first;
    if (!overridden) merged.push_back(extra_env[i].first + "=" + extra_env[i].second);
  }
  return merged;
}

std::expected<ChildOutput, support::IoError> run_child(const std::string& program, const EnvList& extra_env,
                                                       bool collect_output,
                                                       std::optional<Clock::time_point> deadline) {
  return run_child(ChildCommand{program, {}, extra_env, {}, collect_output, deadline});
}

std::expected<ChildOutput, support::IoError> run_child(const ChildCommand& command) {
  const std::string& program = command.program;
  const bool collect_output = command.collect_output;
  const auto deadline = command.deadline;
  HARNESS_TRY(validate(program, command.extra_env));
  for (const std::string& arg : command.args) {
    if (has_nul(arg)) return support::io_fail(invalid_input("argument contains a nul byte"));
  }
  const std::vector<std::string> env = merged_environment(current_environment(), command.extra_env, command.removed_env);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.reserve(command.args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : command.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  // The child starts with SIGPIPE at its default and no signal blocked,
  // whatever this process did to its own.
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawnattr_setsigmask(&setup.attr, &empty_mask);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  Pipe out;
  Pipe err;
  if (collect_output) {
    auto out_pipe = make_pipe();
    if (!out_pipe) return std::unexpected(std::move(out_pipe).error());
    auto err_pipe = make_pipe();
    if (!err_pipe) return std::unexpected(std::move(err_pipe).error());
    out = std::move(*out_pipe);
    err = std::move(*err_pipe);
    posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), STDERR_FILENO);
  }

  // A child sharing our standard output writes after what we have printed.
  if (!collect_output) stdout_flush_before_end();

  // posix_spawnp reports a failed exec as its result, so a missing program
  // is an error here rather than a child that exits with 127.
  pid_t pid = 0;
  const int code =
      ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), envp.data());
  if (code != 0) return support::io_fail_errno(code);

  ChildOutput result;
  IoResult<void> collected;
  ChildWatch watch(pid, deadline);
  if (collect_output) {
    // Only the child may hold the write ends, or the reads never see the end.
    out.write.reset();
    err.write.reset();
    collected = read_both(out, err, result, watch);
    out.read.reset();
    err.read.reset();
    // Output that could not be collected leaves a child that may write on
    // for ever (it may ignore SIGPIPE): it is stopped before the wait.
    if (!collected) ::kill(pid, SIGKILL);
  }
  // Also a child that closed its output and runs on is stopped in time.
  if (collected && deadline) collected = await_end(pid, watch);
  result.timed_out = watch.timed_out();
  auto status = wait_for(pid);
  HARNESS_TRY(collected);
  if (!status) return std::unexpected(std::move(status).error());
  result.wait_status = *status;
  return result;
}

}  // namespace harness::platform
