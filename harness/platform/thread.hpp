// Named threads with join handles that report panics, the process-wide
// thread-start hook, the wrapper test bodies use to start threads, and
// spinning briefly before blocking.
#pragma once

#include <pthread.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "harness/platform/start_thread.hpp"
#include "harness/support/io_error.hpp"

namespace harness::platform {

// Replaces the process-wide thread-start hook (an empty one removes it).
// Thread-safe.
void set_thread_start_hook(ThreadStartHook hook);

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

// How a waiter spins. When the run's threads outnumber the processors, a
// spinning thread holds the processor the thread it waits for needs: after
// a few microseconds it yields it instead (on a quiet machine with a
// processor to spare, a yield is only a system call that slows the spin).
enum class Spin { Pause, ThenYield };

// Spins until `ready(context)` holds or `budget` has passed; returns whether
// it holds.
bool spin_until(bool (*ready)(const void* context), const void* context,
                std::chrono::nanoseconds budget = kSpinBeforeBlock, Spin spin = Spin::Pause);

// Locks `mutex`, first trying a few times without blocking: the locks of
// the run's hand-offs are held for a few instructions, and a thread that
// blocks on one costs both threads a system call.
std::unique_lock<std::mutex> lock_spinning(std::mutex& mutex);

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

}  // namespace harness::platform
