// Per-test time limits: which limit a test runs under, and the watch that
// lets the run loop give up on a test running in this process when its
// limit passes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "harness/cli/options.hpp"
#include "harness/model/event.hpp"
#include "harness/platform/capture.hpp"

namespace harness::execution {

using Clock = std::chrono::steady_clock;

// The test's own limit, else the run's default; 0 when it has none.
std::uint64_t time_limit_ms(const model::TestDesc& desc, const cli::TestOpts& opts);

// `start` plus `limit_ms`, held at the clock's end instead of overflowing.
Clock::time_point deadline_after(Clock::time_point start, std::uint64_t limit_ms);

// "test did not finish within N ms"
std::string time_limit_message(std::uint64_t limit_ms);

// Shared by the run loop and the thread running one in-process test with a
// limit. Whichever claims it first reports the test: the worker with the
// test's own result, or the run loop with the time-out, after which the
// worker's result is dropped. `mutex` guards `sink_`.
class TestWatch {
 public:
  TestWatch(model::TestId id, model::TestDesc desc, std::uint64_t limit_ms, bool report_time);

  Clock::time_point deadline() const { return deadline_; }
  // True for the first caller only.
  bool claim() noexcept { return !claimed_.exchange(true, std::memory_order_acq_rel); }
  bool claimed() const noexcept { return claimed_.load(std::memory_order_acquire); }

  // The capture the test's output goes to (none with --no-capture).
  void watch_output(platform::SinkRef sink);
  // The time-out result, with what the test printed so far. From then on
  // the test's output goes nowhere. Call after a successful claim.
  model::CompletedTest give_up();

 private:
  model::TestId id_;
  model::TestDesc desc_;
  std::uint64_t limit_ms_;
  Clock::time_point start_;
  Clock::time_point deadline_;
  bool report_time_;
  std::atomic<bool> claimed_{false};
  std::mutex mutex_;
  platform::SinkRef sink_;
};

}  // namespace harness::execution
