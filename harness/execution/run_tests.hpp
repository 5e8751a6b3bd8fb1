// The run loop: filters and orders the tests, starts them on workers up to
// the worker count, warns about long-running tests, reports one result per
// test, then measures the benchmarks one at a time.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "harness/cli/options.hpp"
#include "harness/execution/time_limit.hpp"
#include "harness/model/event.hpp"
#include "harness/model/time.hpp"
#include "harness/platform/thread.hpp"
#include "harness/support/io_error.hpp"

namespace harness::execution {

using EventCallback = std::function<support::IoResult<void>(model::TestEvent)>;

// Runs the tests, delivering every event to the callback on this thread.
// Returns success, or the first error the callback returned.
support::IoResult<void> run_tests(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests,
                                  const EventCallback& notify);

// As run_tests, with the long-running warning after `warn_interval` instead
// of the usual 60 seconds (for tests of the warning itself).
support::IoResult<void> run_tests_with_interval(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests,
                                                const EventCallback& notify, model::Duration warn_interval);

// A started test whose completion has not been processed yet.
struct RunningTest {
  std::optional<platform::JoinHandle> join_handle;
  // Set for a test in this process with a time limit.
  std::shared_ptr<TestWatch> watch;

  // Waits for the worker; a worker that panicked after reporting Ok turns
  // the result into "panicked after reporting success".
  void join(model::CompletedTest& completed) &&;
  // Waits for the worker alone; returns whether it panicked. The caller then
  // hands that to note_late_panic with the worker's completion.
  bool wait() &&;
  static void note_late_panic(model::CompletedTest& completed, bool panicked);
};

struct TimeoutEntry {
  model::TestId id;
  model::TestDesc desc;
  std::chrono::steady_clock::time_point timeout;
};

using RunningTests = std::unordered_map<model::TestId, RunningTest>;
// Ordered by deadline: entries are appended as tests start.
using TimeoutQueue = std::deque<TimeoutEntry>;

// Time left before the earliest deadline (zero once passed); nothing when
// the queue is empty.
std::optional<std::chrono::steady_clock::duration> calc_timeout(const TimeoutQueue& queue);

// Removes every entry whose deadline has passed and returns the descriptors
// of those whose test is still running.
std::vector<model::TestDesc> get_timed_out_tests(const RunningTests& running, TimeoutQueue& queue);

}  // namespace harness::execution
