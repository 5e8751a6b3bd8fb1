// Named threads with join handles that report panics, the process-wide
// thread-start hook, the wrapper test bodies use to start threads, and
// spinning briefly before blocking.
#pragma once

#include <pthread.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "harness/support/io_error.hpp"

namespace harness::platform {

// Runs in the starting thread; returns a closure to run first in the new
// thread (an empty function: nothing to run).
using ThreadStartHook = std::function<std::function<void()>()>;

// Replaces the process-wide thread-start hook (an empty one removes it).
// Thread-safe.
void set_thread_start_hook(ThreadStartHook hook);
// Runs the current hook in the calling (starting) thread and returns the
// closure the new thread must run first; empty when no hook is set.
std::function<void()> run_thread_start_hook();

// The calling thread's name: the name given to spawn_named, "main" on the
// process's main thread, "<unnamed>" otherwise.
std::string_view current_thread_name();

// Gives the calling thread another name for panic reports while it lives
// (the kernel's name is left alone); the previous name comes back at its end.
// `name` must outlive the scope. For threads that run many jobs in turn.
class ThreadNameScope {
 public:
  explicit ThreadNameScope(const std::string& name);
  ~ThreadNameScope();
  ThreadNameScope(const ThreadNameScope&) = delete;
  ThreadNameScope& operator=(const ThreadNameScope&) = delete;

 private:
  const std::string* previous_;
};

// How long a waiter spins before it blocks: waking a blocked thread costs
// tens of microseconds on virtual machines, more than most hand-offs take.
inline constexpr std::chrono::microseconds kSpinBeforeBlock{20};

// Spins until `ready(context)` holds or `budget` has passed; returns whether
// it holds. It never yields: on a busy machine a yield can cost a whole
// time slice, far more than blocking.
bool spin_until(bool (*ready)(const void* context), const void* context,
                std::chrono::nanoseconds budget = kSpinBeforeBlock);

// Written by the thread before it ends, read only after the join.
struct ThreadOutcome {
  bool panicked = false;
};

// Owns a thread started by spawn_named. Move-only; dropping it without a
// join detaches the thread, which keeps running.
class JoinHandle {
 public:
  JoinHandle(pthread_t thread, std::shared_ptr<ThreadOutcome> outcome);
  JoinHandle(JoinHandle&& other) noexcept;
  JoinHandle& operator=(JoinHandle&& other) noexcept;
  JoinHandle(const JoinHandle&) = delete;
  JoinHandle& operator=(const JoinHandle&) = delete;
  ~JoinHandle();

  // Waits for the thread to end. Returns true when it ended by a panic;
  // false also when the handle was already joined or moved from.
  bool join();
  bool joinable() const { return joinable_; }

 private:
  void detach() noexcept;

  pthread_t thread_{};
  bool joinable_ = false;
  std::shared_ptr<ThreadOutcome> outcome_;
};

// Starts a thread that runs the thread-start hook's closure, then body,
// catching any panic (the hook reports it; join() sees it). The name is kept
// whole for panic reports; the kernel gets its first 15 bytes. A refusal for
// the thread limit is an error of kind WouldBlock.
std::expected<JoinHandle, support::IoError> spawn_named(std::string name,
                                                         std::function<void()> body);

// The error for a pthread_create failure code (EAGAIN: WouldBlock).
support::IoError thread_spawn_error(int code);

// The kernel's name for a thread: at most 15 bytes of `name`.
std::string kernel_thread_name(std::string_view name);

// Runs a thread started by start_thread: the prelude, then body, catching a
// panic (the hook reports it). A panic while the starting test still runs
// fails that test; one after the test ended is reported on standard error
// with the name of the test (`starter`) and changes no result.
void run_started_thread(const std::function<void()>& prelude, std::string_view starter,
                        const std::function<void()>& body);

// std::thread for test bodies: runs the thread-start hook here and its
// closure in the new thread before f(args...). A panic escaping f fails the
// test that started the thread (it never ends the run).
template <class F, class... Args>
std::thread start_thread(F&& f, Args&&... args) {
  return std::thread(
      [prelude = run_thread_start_hook(), starter = std::string(current_thread_name()),
       fn = std::forward<F>(f), ... bound = std::forward<Args>(args)]() mutable {
        run_started_thread(prelude, starter, [&] { std::invoke(std::move(fn), std::move(bound)...); });
      });
}

}  // namespace harness::platform
