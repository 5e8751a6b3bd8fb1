#include "harness/platform/signal_mask.hpp"

#include <pthread.h>

#include <atomic>

namespace harness::platform {
namespace {

// Written once before the run's threads start, read by them.
std::atomic<bool> trusted{false};

}  // namespace

void trust_test_signal_state() noexcept { trusted.store(true, std::memory_order_relaxed); }

bool test_signal_state_trusted() noexcept { return trusted.load(std::memory_order_relaxed); }

SavedSignalMask::SavedSignalMask() noexcept {
  sigemptyset(&mask_);
  ::pthread_sigmask(SIG_SETMASK, nullptr, &mask_);
}

void SavedSignalMask::restore() const noexcept {
  if (!test_signal_state_trusted()) ::pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
}

}  // namespace harness::platform
