#include "harness/platform/signal_mask.hpp"

#include <pthread.h>

namespace harness::platform {

SavedSignalMask::SavedSignalMask() noexcept {
  sigemptyset(&mask_);
  ::pthread_sigmask(SIG_SETMASK, nullptr, &mask_);
}

void SavedSignalMask::restore() const noexcept { ::pthread_sigmask(SIG_SETMASK, &mask_, nullptr); }

}  // namespace harness::platform
