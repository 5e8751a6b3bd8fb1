// The running-test table, read from signal handlers, and the handlers.
#include "harness/platform/fatal_report.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "harness/platform/fork_guard.hpp"
#include "harness/platform/signal_mask.hpp"
#include "harness/platform/stdio.hpp"

namespace harness::platform {
namespace {

constexpr std::size_t kNameMax = 200;
constexpr std::size_t kSlots = 256;

// One running test. `state` orders the plain fields: 0 free, 1 being
// written, 2 readable. Only the thread that claimed a slot writes it.
struct Slot {
  std::atomic<int> state{0};
  std::size_t length = 0;
  char name[kNameMax];
};

// Process-wide, never freed: read by signal handlers at any moment.
std::array<Slot, kSlots> slots;
std::atomic<bool> run_active{false};
std::atomic<bool> abort_expected{false};

// Async-signal-safe writing of plain text to descriptor 2.
void say(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool name_less(const Slot& a, const Slot& b) {
  const int order = std::memcmp(a.name, b.name, a.length < b.length ? a.length : b.length);
  return order < 0 || (order == 0 && a.length < b.length);
}

// The running tests in byte order of their names, one a line.
void say_running_tests() {
  const std::size_t count = for_each_running_test(
      [](std::string_view name, void*) {
        say("    ");
        say(name);
        say("\n");
      },
      nullptr);
  if (count == 0) say("    (no test was running)\n");
}

std::atomic<FatalStopHook> stop_hook{nullptr};

void call_stop_hook(int sig) {
  if (const FatalStopHook hook = stop_hook.load()) hook(FatalStop{sig});
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT};

// A request to stop is no crash: the hint about child processes is not for it.
bool is_crash(int sig) { return sig != SIGTERM && sig != SIGINT; }

void on_fatal_signal(int sig) {
  // What standard output holds comes first (a bounded wait for its lock).
  stdout_flush_before_end();
  // A forked copy dies as the plain program would, without a report.
  if (run_active.load() && !abort_expected.load() && !in_forked_child()) {
    say("\nerror: the test run was stopped by signal ");
    say(fatal_signal_name(sig));
    say(" while these tests were running:\n");
    say_running_tests();
    if (is_crash(sig)) {
      say("note: a crash ends every test of the process; run the tests in child processes "
          "(harness::entry::main_registered_abort) to contain crashes: a crash then fails only its test\n");
    }
    call_stop_hook(sig);
  }
  // Ends the process the usual way for this signal.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(sig, &default_action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(sig);
}

void on_exit_call() {
  // In a forked copy exit() is the copy's own business.
  if (!run_active.load() || in_forked_child()) return;
  stdout_flush_before_end();
  say("\nerror: a test ended the process (exit or quick_exit) while these tests were running:\n");
  say_running_tests();
  call_stop_hook(0);
  ::_exit(101);
}

}  // namespace

RunningTestMark::RunningTestMark(std::string_view name) : slot_(-1) {
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!slots[i].state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) continue;
    Slot& slot = slots[i];
    slot.length = name.size() < kNameMax ? name.size() : kNameMax;
    std::memcpy(slot.name, name.data(), slot.length);
    slot.state.store(2, std::memory_order_release);
    slot_ = static_cast<int>(i);
    return;
  }
}

RunningTestMark::~RunningTestMark() {
  if (slot_ >= 0) slots[static_cast<std::size_t>(slot_)].state.store(0, std::memory_order_release);
}

namespace {

// Memory of the stacks of threads that ended, for the next threads: a fresh
// 80 KiB block from malloc costs a new thread far more than its test.
// Guarded by its mutex; leaked, as threads may end during static destruction.
struct SpareStacks {
  std::mutex mutex;
  std::vector<void*> blocks;
};

SpareStacks& spare_stacks() {
  static auto* spares = new SpareStacks;
  return *spares;
}

// Room for the handler, whatever the processor's signal frame needs.
const std::size_t kAltStackSize = 64 * 1024 + static_cast<std::size_t>(MINSIGSTKSZ);

// The stack behind ensure_alt_signal_stack; disabled and given back when
// its thread ends.
class ThreadSignalStack {
 public:
  ThreadSignalStack() {
    {
      SpareStacks& spares = spare_stacks();
      const std::lock_guard lock(spares.mutex);
      if (!spares.blocks.empty()) {
        memory_ = spares.blocks.back();
        spares.blocks.pop_back();
      }
    }
    if (memory_ == nullptr) memory_ = std::malloc(kAltStackSize);
    if (memory_ == nullptr) return;
    stack_t stack{};
    stack.ss_sp = memory_;
    stack.ss_size = kAltStackSize;
    if (::sigaltstack(&stack, nullptr) != 0) release();
  }
  ~ThreadSignalStack() {
    if (memory_ == nullptr) return;
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    ::sigaltstack(&disable, nullptr);
    release();
  }
  ThreadSignalStack(const ThreadSignalStack&) = delete;
  ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

 private:
  void release() noexcept {
    SpareStacks& spares = spare_stacks();
    const std::lock_guard lock(spares.mutex);
    try {
      spares.blocks.push_back(memory_);
    } catch (...) {
      std::free(memory_);  // no room to keep it
    }
    memory_ = nullptr;
  }

  void* memory_ = nullptr;
};

}  // namespace

void ensure_alt_signal_stack() { thread_local const ThreadSignalStack stack; }

void install_fatal_reporting() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int sig : kFatalSignals) {
      // A stop request the process was told to ignore (a background job's
      // SIGINT) stays ignored.
      struct sigaction current {};
      if (!is_crash(sig) && ::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
      ::sigaction(sig, &action, nullptr);
    }
    std::atexit(on_exit_call);
    std::at_quick_exit(on_exit_call);
  });
}

void install_exit_reporting() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(on_exit_call);
    std::at_quick_exit(on_exit_call);
  });
}

void restore_fatal_handlers() {
  if (!run_active.load(std::memory_order_relaxed) || test_signal_state_trusted()) return;
  // The two that tests replace in practice (crash handlers, abort tests):
  // each query is a system call after every test.
  for (const int sig : {SIGSEGV, SIGABRT}) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    const int relevant = current.sa_flags & (SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
    if (current.sa_handler == on_fatal_signal && relevant == SA_ONSTACK) continue;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

void set_run_active(bool active) { run_active.store(active); }

void set_fatal_stop_hook(FatalStopHook hook) { stop_hook.store(hook); }

std::size_t for_each_running_test(void (*visit)(std::string_view name, void* context), void* context) {
  std::array<const Slot*, kSlots> running{};
  std::size_t count = 0;
  for (const Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) != 2) continue;
    std::size_t at = count++;
    for (; at > 0 && name_less(slot, *running[at - 1]); --at) running[at] = running[at - 1];
    running[at] = &slot;
  }
  for (std::size_t i = 0; i < count; ++i) visit(std::string_view(running[i]->name, running[i]->length), context);
  return count;
}

std::string_view fatal_signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory reference)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGTERM: return "SIGTERM (termination request)";
    case SIGINT: return "SIGINT (interrupt)";
    default: return "a fatal signal";
  }
}

void expect_abort() { abort_expected.store(true); }

}  // namespace harness::platform
