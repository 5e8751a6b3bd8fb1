// A thread's signal mask, kept so that a test that blocks signals leaves
// the worker as it found it: a fault under a blocked signal kills the
// process without a report.
#pragma once

#include <signal.h>

namespace harness::platform {

// Declares that no test body of this process touches signal handlers or
// masks (harness-run's bodies only start children and wait for them): the
// after-test restores of masks and of the fatal signals' handlers, a system
// call each, are then left out. Set before the run starts.
void trust_test_signal_state() noexcept;
bool test_signal_state_trusted() noexcept;

class SavedSignalMask {
 public:
  // Saves the calling thread's mask.
  SavedSignalMask() noexcept;
  // Gives the calling thread the saved mask: one system call, none when
  // test bodies are trusted with it.
  void restore() const noexcept;

 private:
  sigset_t mask_;
};

}  // namespace harness::platform
