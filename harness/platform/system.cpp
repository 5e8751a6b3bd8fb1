// Process exit without static destruction, the processor count, and a
// thread's processor time.
#include "harness/platform/system.hpp"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
