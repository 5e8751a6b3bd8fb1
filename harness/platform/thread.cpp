// Thread start and join on pthreads, thread names, the thread-start hook,
// and spinning before blocking.
#include "harness/platform/thread.hpp"

#include <sched.h>
#include <unistd.h>

#include <mutex>

#include "harness/platform/panic.hpp"

namespace harness::platform {
namespace {

// The process-wide thread-start hook; owned by start_hook_mutex(). Leaked,
// as threads may start during static destruction.
std::mutex& start_hook_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::shared_ptr<const ThreadStartHook>& start_hook_slot() {
  static auto* slot = new std::shared_ptr<const ThreadStartHook>;
  return *slot;
}

// The test this thread works for; see exchange_test_context.
thread_local void* test_context = nullptr;

// The name given to spawn_named; points into the thread's StartPacket and
// is cleared before the packet is freed.
thread_local const std::string* own_name = nullptr;

// Everything the new thread needs; it takes ownership at its start.
struct StartPacket {
  std::string name;
  std::function<void()> prelude;
  std::function<void()> body;
  std::shared_ptr<ThreadOutcome> outcome;
};

// Clears own_name on every exit path, cancellation's unwinding included.
struct NameScope {
  explicit NameScope(const std::string& name) { own_name = &name; }
  ~NameScope() { own_name = nullptr; }
  NameScope(const NameScope&) = delete;
  NameScope& operator=(const NameScope&) = delete;
};

void* thread_main(void* raw) {
  std::unique_ptr<StartPacket> packet(static_cast<StartPacket*>(raw));
  const NameScope scope(packet->name);
  // Naming is cosmetic (debuggers, ps): a failure is not worth reporting.
  (void)::pthread_setname_np(::pthread_self(), kernel_thread_name(packet->name).c_str());
  const bool panicked = catch_panic([&packet] {
                          if (packet->prelude) packet->prelude();
                          packet->body();
                        }).has_value();
  packet->outcome->panicked = panicked;
  return nullptr;
}

// Tells the processor this is a spin, which frees its sibling thread.
inline void cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

void set_thread_start_hook(ThreadStartHook hook) {
  std::shared_ptr<const ThreadStartHook> replacement;
  if (hook) replacement = std::make_shared<const ThreadStartHook>(std::move(hook));
  std::lock_guard lock(start_hook_mutex());
  start_hook_slot().swap(replacement);
}

std::function<void()> run_thread_start_hook() {
  std::shared_ptr<const ThreadStartHook> hook;
  {
    std::lock_guard lock(start_hook_mutex());
    hook = start_hook_slot();
  }
  if (!hook) return {};
  return (*hook)();
}

std::string_view current_thread_name() {
  if (own_name != nullptr) return *own_name;
  // The main thread's id is the process id, also in a forked child.
  if (::gettid() == ::getpid()) return "main";
  return "<unnamed>";
}

ThreadNameScope::ThreadNameScope(const std::string& name) : previous_(std::exchange(own_name, &name)) {}

ThreadNameScope::~ThreadNameScope() { own_name = previous_; }

std::unique_lock<std::mutex> lock_spinning(std::mutex& mutex) {
  constexpr int kTries = 64;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (mutex.try_lock()) return std::unique_lock(mutex, std::adopt_lock);
    cpu_pause();
  }
  return std::unique_lock(mutex);
}

bool spin_until(bool (*ready)(const void* context), const void* context, std::chrono::nanoseconds budget,
                Spin spin) {
  // About a few microseconds of pausing before a yielding spin yields.
  constexpr unsigned kPausesBeforeYield = 64;
  const auto deadline = std::chrono::steady_clock::now() + budget;
  for (unsigned round = 1;; ++round) {
    if (ready(context)) return true;
    if (spin == Spin::ThenYield && round > kPausesBeforeYield) {
      ::sched_yield();
      if (std::chrono::steady_clock::now() >= deadline) return ready(context);
      continue;
    }
    cpu_pause();
    // The clock costs more than a check: read it now and then.
    if (round % 32 == 0 && std::chrono::steady_clock::now() >= deadline) return ready(context);
  }
}

std::string kernel_thread_name(std::string_view name) {
  // The kernel keeps 16 bytes including the terminating NUL.
  return std::string(name.substr(0, 15));
}

support::IoError thread_spawn_error(int code) { return support::IoError::from_errno(code); }

JoinHandle::JoinHandle(pthread_t thread, std::shared_ptr<ThreadOutcome> outcome)
    : thread_(thread), joinable_(true), outcome_(std::move(outcome)) {}

JoinHandle::JoinHandle(JoinHandle&& other) noexcept
    : thread_(other.thread_),
      joinable_(std::exchange(other.joinable_, false)),
      outcome_(std::move(other.outcome_)) {}

JoinHandle& JoinHandle::operator=(JoinHandle&& other) noexcept {
  if (this != &other) {
    detach();
    thread_ = other.thread_;
    joinable_ = std::exchange(other.joinable_, false);
    outcome_ = std::move(other.outcome_);
  }
  return *this;
}

JoinHandle::~JoinHandle() { detach(); }

void JoinHandle::detach() noexcept {
  if (joinable_) ::pthread_detach(thread_);
  joinable_ = false;
}

bool JoinHandle::join() {
  if (!joinable_) return false;
  joinable_ = false;
  if (::pthread_join(thread_, nullptr) != 0) return false;
  return outcome_->panicked;
}

std::expected<JoinHandle, support::IoError> spawn_named(std::string name,
                                                         std::function<void()> body) {
  auto outcome = std::make_shared<ThreadOutcome>();
  auto packet = std::make_unique<StartPacket>();
  packet->name = std::move(name);
  // The hook runs here, in the starter; its closure runs in the new thread.
  packet->prelude = run_thread_start_hook();
  packet->body = std::move(body);
  packet->outcome = outcome;
  pthread_t thread{};
  const int code = ::pthread_create(&thread, nullptr, thread_main, packet.get());
  if (code != 0) return std::unexpected(thread_spawn_error(code));
  packet.release();  // the new thread owns it now
  return JoinHandle(thread, std::move(outcome));
}

void* current_test_context() { return test_context; }

void* exchange_test_context(void* context) { return std::exchange(test_context, context); }

}  // namespace harness::platform
