#include "harness/execution/run_tests.hpp"

#include <algorithm>
#include <thread>

#include "harness/execution/run_test.hpp"
#include "harness/selection/concurrency.hpp"
#include "harness/selection/filter.hpp"
#include "harness/selection/shuffle.hpp"

namespace harness::execution {

namespace {

using model::CompletedTest;
using model::TestDescAndFn;
using model::TestId;

constexpr std::chrono::microseconds kSpareProcessorSpin{200};

bool stops_fail_fast(const cli::TestOpts& opts, const CompletedTest& completed) {
  return opts.fail_fast && completed.result.is_failure();
}

// One call's worth of run state, all owned by the calling thread.
class RunLoop {
 public:
  RunLoop(const cli::TestOpts& opts, const EventCallback& notify, model::Duration warn_interval)
      : opts_(opts), notify_(notify), warn_interval_(warn_interval), channel_(platform::channel<CompletedTest>()) {}

  support::IoResult<void> run(std::vector<TestDescAndFn> tests);

 private:
  support::IoResult<void> run_serially(bool& stopped);
  support::IoResult<void> run_concurrently(std::size_t concurrency, bool& stopped);
  support::IoResult<void> run_benchmarks();
  // Starts a test; `limited` applies its time limit (benchmarks have none).
  RunningTest start(TestId id, TestDescAndFn test, bool force_ignore, bool limited = true);
  // Waits for a test's completion up to its deadline; gives up on it then.
  CompletedTest await_watched(RunningTest& running);
  // Leaves a test that ran out of time to its thread; returns its failure.
  CompletedTest give_up(RunningTest& running);
  // The earliest deadline of a watched test the run loop may give up on.
  std::optional<Clock::time_point> next_give_up(const RunningTests& running) const;
  // One watched test whose deadline has passed, given up on.
  std::optional<CompletedTest> take_overdue(RunningTests& running);
  bool has_remaining() const { return next_ < tests_.size(); }
  // The next test in run order, moved out of the list (which keeps its
  // husk: the list is never copied or shrunk during the run).
  std::pair<TestId, TestDescAndFn> take_next() {
    const std::size_t at = next_++;
    return {tests_.ids[at], std::move(tests_.records[at])};
  }
  CompletedTest receive() {
    // The loop's own sender keeps the channel open, so this always yields.
    return std::move(*channel_.second.recv());
  }

  const cli::TestOpts& opts_;
  const EventCallback& notify_;
  model::Duration warn_interval_;
  RunMode mode_ = RunMode::InProcess;
  bool force_ignore_ = false;
  selection::NumberedTests tests_;
  std::size_t next_ = 0;
  std::vector<std::pair<TestId, TestDescAndFn>> benches_;
  // The loop's own sender (cloned for every test) and the only receiver.
  std::pair<platform::Sender<CompletedTest>, platform::Receiver<CompletedTest>> channel_;
  // Running tests with a watch; none in most runs, which then skip the scans.
  std::size_t watched_ = 0;
  // The persistent workers of the reuse mode; declared last so that it stops
  // first, while the channel still lives.
  std::optional<WorkerPool> pool_;
};

support::IoResult<void> RunLoop::run(std::vector<TestDescAndFn> tests) {
  const std::size_t received = tests.size();
  selection::FilteredTests filtered = selection::make_filtered_tests(opts_, std::move(tests));
  HARNESS_TRY(notify_(model::event::FilteredOut{received - filtered.total_len()}));
  const auto seed = selection::get_shuffle_seed(opts_);
  HARNESS_TRY(notify_(model::event::RunStart{filtered.total_len(), seed}));
  const std::size_t concurrency = opts_.test_threads ? *opts_.test_threads : selection::get_concurrency();
  if (seed) selection::shuffle_tests(*seed, filtered.tests);

  tests_ = std::move(filtered.tests);
  benches_ = std::move(filtered.benches);
  mode_ = opts_.options.panic_abort && !opts_.force_run_in_process ? RunMode::SpawnChild : RunMode::InProcess;
  force_ignore_ = !opts_.include_tests;

  const std::size_t processors = std::max<std::size_t>(1, std::thread::hardware_concurrency());
  // Idle workers that outnumber the processors with this loop soon yield
  // theirs to the threads they wait for; otherwise they keep it (measured:
  // a yielding worker and a yielding loop slow a quiet machine's run of
  // small tests by half).
  const auto worker_spin = concurrency + 1 > processors ? platform::Spin::ThenYield : platform::Spin::Pause;
  if (reuse_threads_requested() && has_remaining()) pool_.emplace(concurrency, worker_spin);
  // With a processor to spare, the loop waits for results spinning: tests
  // of tens of microseconds then cost no wake-up each. Otherwise the spin
  // stays short, leaving the processors to the tests. Either way it soon
  // yields its processor (on a busy machine, to the test it waits for).
  const auto spin = concurrency < processors ? kSpareProcessorSpin : platform::kSpinBeforeBlock;
  channel_.second.set_spin(spin, platform::Spin::ThenYield);

  bool stopped = false;
  if (concurrency == 1) {
    HARNESS_TRY(run_serially(stopped));
  } else {
    HARNESS_TRY(run_concurrently(concurrency, stopped));
  }
  if (stopped) return {};  // fail-fast: abandon running tests and benchmarks
  if (opts_.bench_benchmarks) HARNESS_TRY(run_benchmarks());
  return {};
}

support::IoResult<void> RunLoop::run_serially(bool& stopped) {
  while (has_remaining()) {
    auto [id, test] = take_next();
    HARNESS_TRY(notify_(model::event::TestStart{test.desc}));
    RunningTest running = start(id, std::move(test), force_ignore_);
    CompletedTest completed;
    if (running.watch) {
      completed = await_watched(running);
    } else {
      // A worker sends its completion before it ends, so waiting for its
      // end first finds the completion queued: one wake-up per test, not two.
      const bool panicked = std::move(running).wait();
      completed = receive();
      RunningTest::note_late_panic(completed, panicked);
    }
    const bool stop = stops_fail_fast(opts_, completed);
    HARNESS_TRY(notify_(model::event::Result{std::move(completed)}));
    if (stop) {
      stopped = true;
      return {};
    }
  }
  return {};
}

support::IoResult<void> RunLoop::run_concurrently(std::size_t concurrency, bool& stopped) {
  RunningTests running;
  TimeoutQueue timeouts;
  std::size_t pending = 0;
  while (pending > 0 || has_remaining()) {
    while (pending < concurrency && has_remaining()) {
      auto [id, test] = take_next();
      const auto deadline = Clock::now() + warn_interval_;
      HARNESS_TRY(notify_(model::event::TestStart{test.desc}));
      model::TestDesc desc = test.desc;
      running[id] = start(id, std::move(test), force_ignore_);
      timeouts.push_back(TimeoutEntry{id, std::move(desc), deadline});
      ++pending;
    }

    std::optional<CompletedTest> completed;
    if (timeouts.empty() && watched_ == 0) {
      completed = receive();
    } else {
      while (!completed) {
        const auto wait = calc_timeout(timeouts);
        const auto now = Clock::now();
        // A deadline beyond the clock's range means waiting without a limit.
        std::optional<Clock::time_point> wake;
        if (wait && *wait < Clock::time_point::max() - now) wake = now + *wait;
        if (const auto give_up_at = next_give_up(running); give_up_at && (!wake || *give_up_at < *wake))
          wake = give_up_at;
        if (wake) {
          auto received = channel_.second.recv_until(*wake);
          if (received.value) completed = std::move(received.value);
        } else {
          completed = receive();
        }
        for (auto& desc : get_timed_out_tests(running, timeouts))
          HARNESS_TRY(notify_(model::event::Timeout{std::move(desc)}));
        if (!completed) completed = take_overdue(running);
      }
    }

    auto entry = running.find(completed->id);
    RunningTest test = std::move(entry->second);
    running.erase(entry);
    if (test.watch) --watched_;
    // Finished tests leave the front of the deadline queue at once, so it
    // holds about as many entries as tests run at a time, not every test
    // started in the last warning interval.
    while (!timeouts.empty() && !running.contains(timeouts.front().id)) timeouts.pop_front();
    std::move(test).join(*completed);
    const bool stop = stops_fail_fast(opts_, *completed);
    HARNESS_TRY(notify_(model::event::Result{std::move(*completed)}));
    --pending;
    if (stop) {
      stopped = true;
      return {};
    }
  }
  return {};
}

support::IoResult<void> RunLoop::run_benchmarks() {
  for (auto& [id, bench] : benches_) {
    HARNESS_TRY(notify_(model::event::TestStart{bench.desc}));
    RunningTest running = start(id, std::move(bench), false, false);
    CompletedTest completed = receive();
    std::move(running).join(completed);
    HARNESS_TRY(notify_(model::event::Result{std::move(completed)}));
  }
  return {};
}

RunningTest RunLoop::start(TestId id, TestDescAndFn test, bool force_ignore, bool limited) {
  std::shared_ptr<TestWatch> watch;
  const std::uint64_t limit = time_limit_ms(test.desc, opts_);
  // A child process is stopped at its limit by its worker instead.
  if (limited && limit != 0 && mode_ == RunMode::InProcess && !force_ignore && !test.desc.ignore) {
    watch = std::make_shared<TestWatch>(id, test.desc, limit, opts_.time_options.has_value());
    if (watch->deadline() == Clock::time_point::max()) watch.reset();
  }
  if (watch) ++watched_;
  auto handle =
      run_test(opts_, force_ignore, id, std::move(test), mode_, channel_.first, pool_ ? &*pool_ : nullptr, watch);
  return RunningTest{std::move(handle), std::move(watch)};
}

CompletedTest RunLoop::await_watched(RunningTest& running) {
  --watched_;
  auto received = channel_.second.recv_until(running.watch->deadline());
  if (!received.value && running.watch->claim()) return give_up(running);
  // Sent in time, or the worker claimed the test just before the deadline
  // and its completion is on its way.
  CompletedTest completed = received.value ? std::move(*received.value) : receive();
  std::move(running).join(completed);
  return completed;
}

CompletedTest RunLoop::give_up(RunningTest& running) {
  // The test's thread runs on and is never joined; a reused worker stuck
  // in it is replaced, so the run keeps its worker count.
  running.join_handle.reset();
  if (pool_) pool_->replace_stuck_worker();
  return running.watch->give_up();
}

std::optional<Clock::time_point> RunLoop::next_give_up(const RunningTests& running) const {
  if (watched_ == 0) return std::nullopt;
  std::optional<Clock::time_point> earliest;
  for (const auto& [id, test] : running) {
    // A claimed watch's completion is on its way: nothing to wait for.
    if (!test.watch || test.watch->claimed()) continue;
    if (!earliest || test.watch->deadline() < *earliest) earliest = test.watch->deadline();
  }
  return earliest;
}

std::optional<CompletedTest> RunLoop::take_overdue(RunningTests& running) {
  if (watched_ == 0) return std::nullopt;
  const auto now = Clock::now();
  for (auto& [id, test] : running) {
    if (test.watch && test.watch->deadline() <= now && test.watch->claim()) return give_up(test);
  }
  return std::nullopt;
}

}  // namespace

void RunningTest::join(model::CompletedTest& completed) && { note_late_panic(completed, std::move(*this).wait()); }

bool RunningTest::wait() && { return join_handle && join_handle->join(); }

void RunningTest::note_late_panic(model::CompletedTest& completed, bool panicked) {
  if (panicked && completed.result.kind == model::TestResult::Kind::Ok)
    completed.result = model::TestResult::failed_with_message("panicked after reporting success");
}

std::optional<std::chrono::steady_clock::duration> calc_timeout(const TimeoutQueue& queue) {
  if (queue.empty()) return std::nullopt;
  const auto now = Clock::now();
  const auto deadline = queue.front().timeout;
  return deadline > now ? deadline - now : Clock::duration::zero();
}

std::vector<model::TestDesc> get_timed_out_tests(const RunningTests& running, TimeoutQueue& queue) {
  const auto now = Clock::now();
  std::vector<model::TestDesc> timed_out;
  while (!queue.empty() && queue.front().timeout <= now) {
    TimeoutEntry entry = std::move(queue.front());
    queue.pop_front();
    if (running.contains(entry.id)) timed_out.push_back(std::move(entry.desc));
  }
  return timed_out;
}

support::IoResult<void> run_tests(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests,
                                  const EventCallback& notify) {
  return run_tests_with_interval(opts, std::move(tests), notify, model::kLongRunningInterval);
}

support::IoResult<void> run_tests_with_interval(const cli::TestOpts& opts, std::vector<model::TestDescAndFn> tests,
                                                const EventCallback& notify, model::Duration warn_interval) {
  RunLoop loop(opts, notify, warn_interval);
  return loop.run(std::move(tests));
}

}  // namespace harness::execution
