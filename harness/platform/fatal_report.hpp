// Last words of a run that ends early: which tests were running when a test
// called exit() or quick_exit(), or when the process got a fatal signal.
#pragma once

#include <cstddef>
#include <string_view>

namespace harness::platform {

// Marks the calling thread as running the named test until destroyed; the
// mark is read by the fatal-signal handler, so it lives in fixed storage
// (a name longer than 200 bytes is cut there).
class RunningTestMark {
 public:
  explicit RunningTestMark(std::string_view name);
  ~RunningTestMark();
  RunningTestMark(const RunningTestMark&) = delete;
  RunningTestMark& operator=(const RunningTestMark&) = delete;

 private:
  int slot_;  // -1 when every slot was taken: the test is then not named
};

// Gives the calling thread an alternate signal stack for the rest of its
// life, so that a stack overflow can still be reported. Installed once per
// thread: a worker that runs many tests pays for it once.
void ensure_alt_signal_stack();

// Installs, once, the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTERM and SIGINT and for exit()/quick_exit(). While a run is
// active:
// - exit() or quick_exit() names the running tests on standard error and
//   ends the process with status 101 (never with the status a test chose);
// - a fatal signal names the signal and the running tests, then ends the
//   process by that signal.
// Outside a run each signal keeps its usual effect.
void install_fatal_reporting();
void set_run_active(bool active);

// How a run was stopped: by `signal`, or by exit()/quick_exit() (0).
struct FatalStop {
  int signal = 0;
};

// Called by the handlers above, after the message on standard error, on
// the thread that stopped the run; it may only do what is safe in a signal
// handler. One hook at a time; nullptr removes it.
using FatalStopHook = void (*)(const FatalStop& stop);
void set_fatal_stop_hook(FatalStopHook hook);

// Calls `visit` with the name of every running test, in byte order of the
// names; safe in a signal handler. Returns how many there were.
std::size_t for_each_running_test(void (*visit)(std::string_view name, void* context), void* context);

// The signal as the messages name it: "SIGSEGV (invalid memory reference)".
std::string_view fatal_signal_name(int sig);

// Installs, once, only the exit()/quick_exit() part of the above: for a
// process that runs one test and reports crashes through its end. Calling
// both is harmless.
void install_exit_reporting();

// Puts back the handler of SIGSEGV or SIGABRT when a test replaced, reset
// or ignored it, so that a later crash is still reported. Does nothing
// while no run is active, or when test bodies are trusted with signals
// (trust_test_signal_state). One sigaction query per signal.
void restore_fatal_handlers();

// Called before the harness itself aborts after reporting why: the abort
// signal then adds nothing.
void expect_abort();

}  // namespace harness::platform
