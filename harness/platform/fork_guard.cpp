// The fork() handler of the copy, and how a copy leaves a test.
#include "harness/platform/fork_guard.hpp"

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "harness/platform/capture.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/system.hpp"

namespace harness::platform {
namespace {

// Set only in a copy, by the copy's only thread; read by any thread it
// starts later.
std::atomic<bool> forked{false};

// Runs in the copy before fork() returns there. Another thread of the
// original may have held a stream lock or been halfway through a write:
// the copy gets new ones rather than reading that state.
void after_fork_in_child() {
  forked.store(true, std::memory_order_relaxed);
  reset_standard_streams_after_fork();
  forget_output_capture_after_fork();
}

}  // namespace

void install_fork_guard() {
  static std::once_flag once;
  std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, after_fork_in_child); });
}

bool in_forked_child() { return forked.load(std::memory_order_relaxed); }

void end_forked_child(bool failed) { exit_process(failed ? kForkedChildFailureStatus : 0); }

}  // namespace harness::platform
