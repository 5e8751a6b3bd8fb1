// The run loop's event sequences: announcing, numbering, scheduling on one
// or several workers, fail-fast, the benchmark phase and callback errors.
#include "harness/execution/run_tests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness/bench/bencher.hpp"
#include "tests/unit/execution/event_log.hpp"

namespace harness::execution {
namespace {

using testing::EventLog;
using testing::Gate;
using testing::make_test;
using testing::opts_with_threads;
using testing::passing;
using Lines = std::vector<std::string>;

std::vector<model::TestDescAndFn> passing_tests(std::size_t count) {
  std::vector<model::TestDescAndFn> tests;
  for (std::size_t i = 0; i < count; ++i) tests.push_back(make_test("t" + std::to_string(i), passing()));
  return tests;
}

TEST(RunTests, NoTestsAnnounceAnEmptyRunAndNothingElse) {
  for (std::size_t threads : {1, 4}) {
    EventLog log;
    ASSERT_TRUE(run_tests(opts_with_threads(threads), {}, log.callback()));
    EXPECT_EQ(log.lines, (Lines{"filtered 0", "run 0"})) << threads << " workers";
  }
}

TEST(RunTests, FilteredRunCountsTheDroppedTestsAndNumbersTheKeptOnesInOrder) {
  std::vector<model::TestDescAndFn> tests;
  for (const char* name : {"a", "keep_b", "c", "keep_d", "e"}) tests.push_back(make_test(name, passing()));
  cli::TestOpts opts = opts_with_threads(1);
  opts.filters = {"keep"};
  EventLog log;
  ASSERT_TRUE(run_tests(opts, std::move(tests), log.callback()));
  EXPECT_EQ(log.lines, (Lines{"filtered 3", "run 2", "start keep_b", "result keep_b ok", "start keep_d",
                              "result keep_d ok"}));
  ASSERT_EQ(log.results.size(), 2u);
  EXPECT_EQ(log.results[0].id, 0u);
  EXPECT_EQ(log.results[1].id, 1u);
  ASSERT_TRUE(log.run_start);
  EXPECT_FALSE(log.run_start->shuffle_seed);
}

// Ids follow the kept order before shuffling, so after it every test must
// still carry the id its name was given.
TEST(RunTests, IdsAreGivenBeforeShufflingAndStayWithTheirTests) {
  cli::TestOpts opts = opts_with_threads(1);
  opts.shuffle_seed = 12345;
  EventLog log;
  ASSERT_TRUE(run_tests(opts, passing_tests(8), log.callback()));
  ASSERT_TRUE(log.run_start);
  EXPECT_EQ(log.run_start->shuffle_seed, std::optional<std::uint64_t>(12345));
  ASSERT_EQ(log.results.size(), 8u);
  std::vector<std::size_t> ids;
  for (const auto& completed : log.results) {
    EXPECT_EQ(completed.desc.name.as_slice(), "t" + std::to_string(completed.id));
    ids.push_back(completed.id);
  }
  EXPECT_FALSE(std::is_sorted(ids.begin(), ids.end())) << "seed 12345 should reorder 8 tests";
}

// The loop starts tests until every slot is taken before it waits, so the
// shape of the sequence is fixed whatever order the tests finish in. The
// bodies also count how many run at once, which must never exceed the slots.
TEST(RunTests, SeveralWorkersFillEverySlotAndRefillOneSlotPerResult) {
  constexpr std::size_t kWorkers = 3;
  constexpr std::size_t kTests = 10;
  auto active = std::make_shared<std::atomic<int>>(0);
  auto most = std::make_shared<std::atomic<int>>(0);
  const auto body = [active, most]() -> model::TestOutcome {
    const int now = ++*active;
    int seen = most->load();
    // Raise the high-water mark unless another body raised it further.
    while (now > seen && !most->compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --*active;
    return {};
  };
  std::vector<model::TestDescAndFn> tests;
  for (std::size_t i = 0; i < kTests; ++i)
    tests.push_back(make_test("t" + std::to_string(i), model::TestFn::dynamic_test(body)));
  EventLog log;
  ASSERT_TRUE(run_tests(opts_with_threads(kWorkers), std::move(tests), log.callback()));

  ASSERT_EQ(log.lines.size(), 2 + 2 * kTests);
  EXPECT_EQ(log.lines[0], "filtered 0");
  EXPECT_EQ(log.lines[1], "run 10");
  // Start events alone carry the run order; the rest is a shape check.
  std::string shape;
  std::vector<std::string> started;
  for (std::size_t i = 2; i < log.lines.size(); ++i) {
    const bool start = log.lines[i].starts_with("start ");
    shape += start ? 'S' : 'R';
    if (start) started.push_back(log.lines[i].substr(6));
  }
  EXPECT_EQ(shape, "SSS" "RS" "RS" "RS" "RS" "RS" "RS" "RS" "RRR");
  EXPECT_EQ(started, (Lines{"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"}));
  std::set<std::size_t> ids;
  for (const auto& completed : log.results) {
    EXPECT_EQ(completed.result.kind, model::TestResult::Kind::Ok);
    ids.insert(completed.id);
  }
  EXPECT_EQ(ids.size(), kTests) << "one result per test";
  EXPECT_LE(most->load(), static_cast<int>(kWorkers));
}

// Even a single worker runs each body on a new thread, never the caller's.
TEST(RunTests, OneWorkerAlternatesStartAndResultAndRunsTestsOffTheCallingThread) {
  auto threads = std::make_shared<std::vector<std::thread::id>>();
  auto mutex = std::make_shared<std::mutex>();  // guards *threads
  std::vector<model::TestDescAndFn> tests;
  for (const char* name : {"a", "b", "c"}) {
    tests.push_back(make_test(name, model::TestFn::dynamic_test([threads, mutex]() -> model::TestOutcome {
      std::lock_guard lock(*mutex);
      threads->push_back(std::this_thread::get_id());
      return {};
    })));
  }
  EventLog log;
  ASSERT_TRUE(run_tests(opts_with_threads(1), std::move(tests), log.callback()));
  EXPECT_EQ(log.lines, (Lines{"filtered 0", "run 3", "start a", "result a ok", "start b", "result b ok", "start c",
                              "result c ok"}));
  ASSERT_EQ(threads->size(), 3u);
  for (const auto& id : *threads) EXPECT_NE(id, std::this_thread::get_id());
}

// Runs `tests` with fail-fast; bodies blocked on the returned run's gate are
// released only after the loop has returned, as the loop abandons them.
struct FailFastRun {
  EventLog log;
  bool succeeded = false;
};

FailFastRun run_fail_fast(std::size_t workers, std::vector<model::TestDescAndFn> tests,
                          const std::shared_ptr<Gate>& gate) {
  cli::TestOpts opts = opts_with_threads(workers);
  opts.fail_fast = true;
  FailFastRun run;
  run.succeeded = run_tests(opts, std::move(tests), run.log.callback()).has_value();
  gate->open();
  return run;
}

model::TestFn recording_run(const std::shared_ptr<std::atomic<bool>>& ran) {
  return model::TestFn::dynamic_test([ran]() -> model::TestOutcome {
    *ran = true;
    return {};
  });
}

TEST(RunTestsFailFast, OneWorkerStopsAfterTheFirstFailureButNotAfterPassesOrIgnores) {
  auto gate = std::make_shared<Gate>();
  auto late_ran = std::make_shared<std::atomic<bool>>(false);
  std::vector<model::TestDescAndFn> tests;
  tests.push_back(make_test("ok", passing()));
  tests.push_back(make_test("skipped", passing(), true));
  tests.push_back(make_test("bad", testing::failing()));
  tests.push_back(make_test("late", recording_run(late_ran)));
  const FailFastRun run = run_fail_fast(1, std::move(tests), gate);
  EXPECT_TRUE(run.succeeded) << "fail-fast is not an error";
  EXPECT_EQ(run.log.lines, (Lines{"filtered 0", "run 4", "start ok", "result ok ok", "start skipped",
                                  "result skipped ignored", "start bad", "result bad failed"}));
  EXPECT_FALSE(*late_ran);
}

// The other workers' tests block, so the failure is the first completion.
TEST(RunTestsFailFast, SeveralWorkersStopAfterTheFirstFailureAndAbandonRunningTests) {
  auto gate = std::make_shared<Gate>();
  auto late_ran = std::make_shared<std::atomic<bool>>(false);
  const auto blocked = [gate]() -> model::TestOutcome {
    gate->wait();
    return {};
  };
  std::vector<model::TestDescAndFn> tests;
  tests.push_back(make_test("bad", testing::failing()));
  tests.push_back(make_test("busy1", model::TestFn::dynamic_test(blocked)));
  tests.push_back(make_test("busy2", model::TestFn::dynamic_test(blocked)));
  tests.push_back(make_test("late", recording_run(late_ran)));
  const FailFastRun run = run_fail_fast(3, std::move(tests), gate);
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.log.lines,
            (Lines{"filtered 0", "run 4", "start bad", "start busy1", "start busy2", "result bad failed"}));
  EXPECT_FALSE(*late_ran);
}

TEST(RunTestsFailFast, PassingAndIgnoredTestsNeverStopTheRun) {
  for (std::size_t workers : {1, 3}) {
    std::vector<model::TestDescAndFn> tests;
    for (int i = 0; i < 6; ++i) tests.push_back(make_test("t" + std::to_string(i), passing(), i % 2 == 1));
    const FailFastRun run = run_fail_fast(workers, std::move(tests), std::make_shared<Gate>());
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(run.log.count_prefix("result "), 6u) << workers << " workers";
    EXPECT_EQ(run.log.count_prefix("start "), 6u) << workers << " workers";
  }
}

// A benchmark body that records the driver's mode and the thread it ran on.
struct BenchProbe {
  std::mutex mutex;  // guards every field
  std::vector<bench::BenchMode> modes;
  std::vector<std::thread::id> threads;
};

model::TestFn probed_bench(const std::shared_ptr<BenchProbe>& probe) {
  return model::TestFn::dynamic_bench([probe](bench::Bencher& bencher) -> model::TestOutcome {
    std::lock_guard lock(probe->mutex);
    probe->modes.push_back(bencher.mode);
    probe->threads.push_back(std::this_thread::get_id());
    return {};
  });
}

std::vector<model::TestDescAndFn> mixed_tests(const std::shared_ptr<BenchProbe>& probe,
                                              const std::shared_ptr<std::atomic<int>>& test_runs) {
  const auto counted = [test_runs]() -> model::TestOutcome {
    ++*test_runs;
    return {};
  };
  std::vector<model::TestDescAndFn> tests;
  tests.push_back(make_test("t1", model::TestFn::dynamic_test(counted)));
  tests.push_back(make_test("b1", probed_bench(probe)));
  tests.push_back(make_test("t2", model::TestFn::dynamic_test(counted)));
  tests.push_back(make_test("b2", probed_bench(probe)));
  return tests;
}

// Without "run tests" the tests are still announced, each as Ignored and
// without running, and only then are the benchmarks measured.
TEST(RunTests, MeasuredBenchmarksRunOneAtATimeOnTheCallingThreadAfterForceIgnoredTests) {
  auto probe = std::make_shared<BenchProbe>();
  auto test_runs = std::make_shared<std::atomic<int>>(0);
  cli::TestOpts opts = opts_with_threads(2);
  opts.bench_benchmarks = true;
  opts.include_tests = false;
  EventLog log;
  ASSERT_TRUE(run_tests(opts, mixed_tests(probe, test_runs), log.callback()));

  ASSERT_EQ(log.lines.size(), 10u);
  EXPECT_EQ((Lines(log.lines.begin(), log.lines.begin() + 2)), (Lines{"filtered 0", "run 4"}));
  // Both tests report Ignored before any benchmark starts, in either order.
  Lines test_phase(log.lines.begin() + 2, log.lines.begin() + 6);
  std::sort(test_phase.begin(), test_phase.end());
  EXPECT_EQ(test_phase, (Lines{"result t1 ignored", "result t2 ignored", "start t1", "start t2"}));
  EXPECT_EQ((Lines(log.lines.begin() + 6, log.lines.end())),
            (Lines{"start b1", "result b1 bench", "start b2", "result b2 bench"}));
  EXPECT_EQ(test_runs->load(), 0);

  ASSERT_EQ(log.results.size(), 4u);
  const auto& b1 = log.results[2];
  EXPECT_EQ(b1.id, 1u) << "ids count tests and benchmarks alike";
  EXPECT_EQ(log.results[3].id, 3u);
  EXPECT_EQ(b1.desc.name.padding(), model::NamePadMode::OnRight);
  EXPECT_EQ(b1.desc.name.form(), model::TestName::Form::AlignedName);
  EXPECT_FALSE(b1.exec_time);
  ASSERT_EQ(probe->modes, (std::vector<bench::BenchMode>{bench::BenchMode::Auto, bench::BenchMode::Auto}));
  for (const auto& id : probe->threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(RunTests, WithTestsIncludedEveryTestReportsBeforeTheFirstBenchmarkStarts) {
  auto probe = std::make_shared<BenchProbe>();
  auto test_runs = std::make_shared<std::atomic<int>>(0);
  cli::TestOpts opts = opts_with_threads(1);
  opts.bench_benchmarks = true;
  EventLog log;
  ASSERT_TRUE(run_tests(opts, mixed_tests(probe, test_runs), log.callback()));
  EXPECT_EQ(log.lines, (Lines{"filtered 0", "run 4", "start t1", "result t1 ok", "start t2", "result t2 ok",
                              "start b1", "result b1 bench", "start b2", "result b2 bench"}));
  EXPECT_EQ(test_runs->load(), 2);
}

// Converted benchmarks are ordinary tests: run once in the test phase, on a
// worker, with a Single-mode driver and unpadded names.
TEST(RunTests, WithoutMeasuringBenchmarksRunOnceAsTestsInRegistrationOrder) {
  auto probe = std::make_shared<BenchProbe>();
  auto test_runs = std::make_shared<std::atomic<int>>(0);
  EventLog log;
  ASSERT_TRUE(run_tests(opts_with_threads(1), mixed_tests(probe, test_runs), log.callback()));
  EXPECT_EQ(log.lines, (Lines{"filtered 0", "run 4", "start t1", "result t1 ok", "start b1", "result b1 ok",
                              "start t2", "result t2 ok", "start b2", "result b2 ok"}));
  EXPECT_EQ(log.results[1].desc.name.padding(), model::NamePadMode::None);
  ASSERT_EQ(probe->modes, (std::vector<bench::BenchMode>{bench::BenchMode::Single, bench::BenchMode::Single}));
  for (const auto& id : probe->threads) EXPECT_NE(id, std::this_thread::get_id());
}

// Refusing event k ends the run right there: nothing more is reported and
// the error comes back unchanged. Covers every event of a run with tests and
// benchmarks, on one and on several workers.
TEST(RunTests, ACallbackErrorEndsTheRunAtOnceAndIsReturnedUnchanged) {
  for (std::size_t workers : {1, 2}) {
    // A complete run first, to know how many events there are to refuse.
    EventLog full;
    {
      auto probe = std::make_shared<BenchProbe>();
      auto runs = std::make_shared<std::atomic<int>>(0);
      cli::TestOpts opts = opts_with_threads(workers);
      opts.bench_benchmarks = true;
      ASSERT_TRUE(run_tests(opts, mixed_tests(probe, runs), full.callback()));
    }
    for (std::size_t k = 0; k < full.lines.size(); ++k) {
      auto probe = std::make_shared<BenchProbe>();
      auto runs = std::make_shared<std::atomic<int>>(0);
      cli::TestOpts opts = opts_with_threads(workers);
      opts.bench_benchmarks = true;
      EventLog log;
      log.fail_at = k;
      log.error = support::IoError::from_errno(EPIPE);
      auto outcome = run_tests(opts, mixed_tests(probe, runs), log.callback());
      ASSERT_FALSE(outcome) << "event " << k << ", " << workers << " workers";
      EXPECT_EQ(outcome.error(), support::IoError::from_errno(EPIPE));
      EXPECT_EQ(log.lines.size(), k + 1) << "event " << k << ", " << workers << " workers";
    }
  }
}

}  // namespace
}  // namespace harness::execution
