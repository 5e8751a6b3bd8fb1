// Running a foreign suite's tests several to a child process, ahead of the
// run loop asking for them: one process per test costs more than most
// tests take.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "harness/foreign/framework.hpp"
#include "harness/foreign_run/suite.hpp"

namespace harness::foreign_run {

// What one test's run gave: the framework's verdict, and the output to show.
struct TestRun {
  foreign::TestResult result;
  std::string out;
  std::string err;
  bool timed_out = false;  // stopped at the run's time limit
};

// Runs one test alone in a child process of the suite's executable.
TestRun run_alone(const ForeignSuite& suite, std::size_t index);

// Hands out test results, running tests in batches on the threads that ask.
// A test that asks and has not run yet takes itself and up to
// max_batch - 1 of the tests after it in the plan into one child; a thread
// whose test is in another thread's running batch runs the next batch the
// plan needs instead of waiting, so the threads' batches run side by side.
// Only passes are taken from a batch: a test with any other verdict runs
// again alone, so that a failure's or a skip's verdict and output are
// exactly those of the test by itself (a suite's failed set-up skips its
// tests in a batch, and fails the one run alone); tests that a crash kept
// from running are batched again.
// `mutex_` guards `slots_` and `unclaimed_`.
class Batches {
 public:
  // `plan`: test indices in the order the run will ask for them.
  Batches(const ForeignSuite& suite, const std::vector<std::size_t>& plan, std::size_t max_batch);

  // The result of test `index`, waiting for or running its batch.
  TestRun take(std::size_t index);

 private:
  // Taken: its result went to the run; it runs again only in a new round.
  enum class State { Idle, Running, Ready, Taken };
  struct Slot {
    State state = State::Idle;
    bool alone = false;  // run it by itself next time
    std::size_t plan_at = static_cast<std::size_t>(-1);
    std::optional<TestRun> run;
  };

  std::optional<std::size_t> next_unclaimed();
  std::vector<std::size_t> claim_batch(std::size_t index);
  void run_batch(const std::vector<std::size_t>& batch);

  const ForeignSuite& suite_;
  std::vector<std::size_t> plan_;
  std::size_t max_batch_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Slot> slots_;
  std::size_t unclaimed_ = 0;  // no plan entry before it is idle and batchable, but for reruns
};

}  // namespace harness::foreign_run
