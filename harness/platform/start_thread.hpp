// Starting threads from test bodies: std::thread with the thread-start hook
// run first, and the per-thread slot naming the test a thread works for.
// Compiles as C++20, as test files include it.
#pragma once

#include <functional>
#include <thread>
#include <utility>

namespace harness::platform {

// Runs in the starting thread; returns a closure to run first in the new
// thread (an empty function: nothing to run).
using ThreadStartHook = std::function<std::function<void()>()>;

// Runs the current hook in the calling (starting) thread and returns the
// closure the new thread must run first; empty when no hook is set.
std::function<void()> run_thread_start_hook();

// The calling thread's test context: an opaque pointer owned by whoever set
// it (the body wrapper of a registered test), null when none. Threads
// started with start_thread inherit it.
void* current_test_context();
// Replaces the calling thread's test context and returns the previous one.
void* exchange_test_context(void* context);

// std::thread for test bodies: runs the thread-start hook here and its
// closure in the new thread before f(args...), and carries the test context
// over. Like std::thread, an exception escaping f terminates the process.
template <class F, class... Args>
std::thread start_thread(F&& f, Args&&... args) {
  return std::thread(
      [prelude = run_thread_start_hook(), context = current_test_context(), fn = std::forward<F>(f),
       ... bound = std::forward<Args>(args)]() mutable {
        if (prelude) prelude();
        exchange_test_context(context);
        std::invoke(std::move(fn), std::move(bound)...);
      });
}

}  // namespace harness::platform
