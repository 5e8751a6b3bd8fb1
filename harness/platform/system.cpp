// Process exit without static destruction, safe standard descriptors, the
// processor count, and a thread's processor time.
#include "harness/platform/system.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "harness/platform/stdio.hpp"

namespace harness::platform {
namespace {

// Far beyond any machine; stops the doubling below on a kernel that keeps
// answering EINVAL.
constexpr int kMaxCpus = 1 << 16;

struct CpuSetFree {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

}  // namespace

[[noreturn]] void exit_process(int status) {
  stdout_flush_before_end();
  std::fflush(nullptr);
  ::_exit(status);
}

[[noreturn]] void abort_process() {
  stdout_flush_before_end();
  std::abort();
}

void secure_standard_io() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
      // open() takes the lowest free descriptor, which is this one.
      const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (opened != fd && opened >= 0) ::close(opened);
    }
  });
}

void ignore_broken_pipe_signal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

void die_with_parent() {
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the request took effect; an orphan is
  // adopted by another process.
  if (::getppid() != parent || parent == 1) ::_exit(101);
}

std::size_t available_cpus() {
  // The kernel's mask can be larger than cpu_set_t: grow until it fits.
  for (int cpus = CPU_SETSIZE; cpus <= kMaxCpus; cpus *= 2) {
    std::unique_ptr<cpu_set_t, CpuSetFree> set(CPU_ALLOC(cpus));
    if (!set) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set.get());
    if (::sched_getaffinity(0, size, set.get()) == 0)
      return static_cast<std::size_t>(CPU_COUNT_S(size, set.get()));
    if (errno != EINVAL) return 0;
  }
  return 0;
}

std::chrono::nanoseconds thread_cpu_time() {
  timespec now{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return std::chrono::nanoseconds::zero();
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace harness::platform
