// The long-running warning (end to end through the run loop with a short
// interval, and its two helpers on hand-built queues) and the join that
// turns a worker's late panic into a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness/execution/run_tests.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/thread.hpp"
#include "tests/unit/execution/event_log.hpp"

namespace harness::execution {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::EventLog;
using testing::Gate;
using testing::make_test;
using testing::opts_with_threads;
using testing::passing;
using Lines = std::vector<std::string>;

constexpr auto kInterval = 100ms;

// "slow" blocks until the loop has warned about it, then lingers a little
// more, so a warning repeated for the same test would show; "quick" ends at
// once and must never be warned about although its deadline passes too.
struct SlowRun {
  EventLog log;
  bool succeeded = false;
};

SlowRun run_slow_and_quick(std::size_t workers) {
  auto warned = std::make_shared<Gate>();
  std::vector<model::TestDescAndFn> tests;
  tests.push_back(make_test("slow", model::TestFn::dynamic_test([warned, workers]() -> model::TestOutcome {
    // With one worker no warning comes; the sleep alone outlasts the interval.
    if (workers > 1) (void)warned->wait();
    std::this_thread::sleep_for(2 * kInterval);
    return {};
  })));
  tests.push_back(make_test("quick", passing()));
  SlowRun run;
  run.log.on_event = [warned](const model::TestEvent& event) {
    if (testing::describe(event) == "timeout slow") warned->open();
  };
  run.succeeded = run_tests_with_interval(opts_with_threads(workers), std::move(tests), run.log.callback(),
                                          std::chrono::duration_cast<model::Duration>(kInterval))
                      .has_value();
  return run;
}

TEST(RunTestsTimeout, ASlowTestIsWarnedAboutOnceBeforeItsResult) {
  const SlowRun run = run_slow_and_quick(2);
  ASSERT_TRUE(run.succeeded);
  EXPECT_EQ(run.log.lines, (Lines{"filtered 0", "run 2", "start slow", "start quick", "result quick ok",
                                  "timeout slow", "result slow ok"}));
}

TEST(RunTestsTimeout, OneWorkerNeverWarns) {
  const SlowRun run = run_slow_and_quick(1);
  ASSERT_TRUE(run.succeeded);
  EXPECT_EQ(run.log.lines,
            (Lines{"filtered 0", "run 2", "start slow", "result slow ok", "start quick", "result quick ok"}));
}

model::TestDesc desc_named(const std::string& name) {
  model::TestDesc desc;
  desc.name = model::TestName::owned_name(name);
  return desc;
}

TimeoutEntry entry(model::TestId id, Clock::time_point deadline) {
  return TimeoutEntry{id, desc_named("t" + std::to_string(id)), deadline};
}

// The queue is ordered by deadline, so only its front matters.
TEST(CalcTimeout, IsTheTimeLeftBeforeTheFrontDeadline) {
  TimeoutQueue queue;
  EXPECT_FALSE(calc_timeout(queue)) << "an empty queue has no deadline";

  queue.push_back(entry(0, Clock::now() + 10s));
  queue.push_back(entry(1, Clock::now() + 20s));
  const auto wait = calc_timeout(queue);
  ASSERT_TRUE(wait);
  EXPECT_GT(*wait, 9s);
  EXPECT_LE(*wait, 10s);

  queue.push_front(entry(2, Clock::now() - 5s));
  EXPECT_EQ(calc_timeout(queue), std::optional<Clock::duration>(Clock::duration::zero()))
      << "a passed deadline means no wait, never a negative one";
}

std::vector<std::string> names(const std::vector<model::TestDesc>& descs) {
  std::vector<std::string> out;
  for (const auto& desc : descs) out.emplace_back(desc.name.as_slice());
  return out;
}

TEST(GetTimedOutTests, ReportsPassedDeadlinesOfRunningTestsOnceAndDropsFinishedOnes) {
  const auto now = Clock::now();
  RunningTests running;
  running[0] = RunningTest{};
  running[2] = RunningTest{};
  running[3] = RunningTest{};
  TimeoutQueue queue;
  queue.push_back(entry(0, now - 3s));
  queue.push_back(entry(1, now - 2s));  // finished: not in the running map
  queue.push_back(entry(2, now - 1s));
  queue.push_back(entry(3, now + 60s));

  EXPECT_EQ(names(get_timed_out_tests(running, queue)), (Lines{"t0", "t2"}));
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.front().id, 3u);

  EXPECT_TRUE(get_timed_out_tests(running, queue).empty()) << "each test is reported at most once";
  EXPECT_EQ(queue.size(), 1u) << "a future deadline stays queued";
}

// Entries of finished tests are discarded lazily, when their deadline passes.
TEST(GetTimedOutTests, AFinishedTestsEntryStaysQueuedUntilItsDeadline) {
  RunningTests running;
  TimeoutQueue queue;
  queue.push_back(entry(7, Clock::now() + 60s));
  EXPECT_TRUE(get_timed_out_tests(running, queue).empty());
  EXPECT_EQ(queue.size(), 1u);
}

class RunningTestJoin : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_hook([](const platform::PanicInfo&) {});
  }
  void TearDown() override { (void)platform::take_hook(); }

  // A worker that ends after a short delay, by a panic or normally; `ended`
  // shows whether join really waited for it.
  static platform::JoinHandle spawn(bool panics, const std::shared_ptr<std::atomic<bool>>& ended) {
    auto handle = platform::spawn_named("worker", [panics, ended] {
      std::this_thread::sleep_for(20ms);
      *ended = true;
      if (panics) platform::panic("after the completion");
    });
    EXPECT_TRUE(handle);
    return std::move(*handle);
  }
};

TEST_F(RunningTestJoin, WaitsForTheWorkerAndJudgesALatePanic) {
  struct Case {
    const char* label;
    bool has_handle;
    bool panics;
    model::TestResult before;
    model::TestResult after;
  };
  const auto late = model::TestResult::failed_with_message("panicked after reporting success");
  const auto other = model::TestResult::failed_with_message("own message");
  const Case cases[] = {
      {"panic after Ok", true, true, model::TestResult::ok(), late},
      {"panic after Failed", true, true, model::TestResult::failed(), model::TestResult::failed()},
      {"panic after a message", true, true, other, other},
      {"panic after Ignored", true, true, model::TestResult::ignored(), model::TestResult::ignored()},
      {"clean end after Ok", true, false, model::TestResult::ok(), model::TestResult::ok()},
      {"no handle", false, false, model::TestResult::ok(), model::TestResult::ok()},
  };
  // Only a passing result is overturned by a late panic.
  for (const Case& c : cases) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    RunningTest running;
    if (c.has_handle) running.join_handle = spawn(c.panics, ended);
    model::CompletedTest completed{3, desc_named("t"), c.before, std::nullopt, "out"};
    std::move(running).join(completed);
    EXPECT_EQ(completed.result, c.after) << c.label;
    EXPECT_EQ(*ended, c.has_handle) << c.label << ": join returned before the worker ended";
    EXPECT_EQ(completed.stdout, "out") << c.label;
  }
}

}  // namespace
}  // namespace harness::execution
