// A thread's signal mask, kept so that a test that blocks signals leaves
// the worker as it found it: a fault under a blocked signal kills the
// process without a report.
#pragma once

#include <signal.h>

namespace harness::platform {

class SavedSignalMask {
 public:
  // Saves the calling thread's mask.
  SavedSignalMask() noexcept;
  // Gives the calling thread the saved mask: one system call.
  void restore() const noexcept;

 private:
  sigset_t mask_;
};

}  // namespace harness::platform
