// Starting threads from test bodies: std::thread with the thread-start hook
// run first, and the per-thread slot naming the test a thread works for.
// Compiles as C++17 and C++20, as test files include it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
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

// The calling thread's name (see thread.hpp).
std::string_view current_thread_name();

// Runs a thread started by start_thread: the prelude, then the test context,
// then body, catching a panic (the hook reports it). A panic while the
// starting test still runs fails that test; one after the test ended is
// reported on standard error with the name of the test (`starter`) and
// changes no result.
void run_started_thread(const std::function<void()>& prelude, void* context, std::string_view starter,
                        const std::function<void()>& body);

// std::thread for test bodies: runs the thread-start hook here and its
// closure in the new thread before f(args...), and carries the test context
// over. A panic escaping f fails the test that started the thread; it never
// ends the run. Join such threads before the test ends: checks made after it
// have no test to report to.
template <class F, class... Args>
std::thread start_thread(F&& f, Args&&... args) {
#if __cplusplus >= 202002L
  return std::thread([prelude = run_thread_start_hook(), context = current_test_context(),
                      starter = std::string(current_thread_name()), fn = std::forward<F>(f),
                      ... bound = std::forward<Args>(args)]() mutable {
    run_started_thread(prelude, context, starter, [&] { std::invoke(std::move(fn), std::move(bound)...); });
  });
#else
  // C++17 cannot capture a pack by value: the arguments travel in a tuple.
  return std::thread([prelude = run_thread_start_hook(), context = current_test_context(),
                      starter = std::string(current_thread_name()), fn = std::forward<F>(f),
                      bound = std::tuple<std::decay_t<Args>...>(std::forward<Args>(args)...)]() mutable {
    run_started_thread(prelude, context, starter, [&] { std::apply(std::move(fn), std::move(bound)); });
  });
#endif
}

}  // namespace harness::platform
