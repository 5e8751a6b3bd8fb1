// The reuse mode: the pool runs each job once under the job's name on its
// few threads, and the run loop keeps its event order and fail-fast with it.
#include "harness/execution/worker_pool.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness/execution/run_tests.hpp"
#include "harness/platform/panic.hpp"
#include "tests/unit/execution/event_log.hpp"
#include "tests/unit/scoped_env.hpp"

namespace harness::execution {
namespace {

using testing::EventLog;
using testing::Gate;
using testing::make_test;
using testing::opts_with_threads;
using Lines = std::vector<std::string>;

// Each case makes a new ScopedEnv and sets HARNESS_REUSE_THREADS to the case's value. Only unset,
// empty and "0" read as off. The streamed text names the failing case, and shows "(unset)" for
// nullopt.
TEST(ReuseThreadsRequested, AnyValueButZeroOrEmptyTurnsItOn) {
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{"", false}, Case{"0", false}, Case{"1", true},
                        Case{"yes", true}}) {
    harness::testing::ScopedEnv env;
    env.set("HARNESS_REUSE_THREADS", c.value);
    EXPECT_EQ(reuse_threads_requested(), c.on) << c.value.value_or("(unset)");
  }
}

// What the jobs saw; `mutex` guards the rest.
struct Seen {
  std::mutex mutex;
  // Thread names seen by jobs. In the mixed-size test it also holds the "ended ..." entries that
  // Ending's destructor appends.
  std::vector<std::string> names;
  // Distinct thread ids that ran a job. Its size bounds how many threads the pool used.
  std::set<std::thread::id> threads;
  // Set only by the mixed-size test. ~Ending compares against it to tag a destruction on the
  // submitting thread with " here".
  std::thread::id submitter;
  // Count of jobs that ran. The job that brings it to kJobs opens that test's all_done gate.
  int ran = 0;
  // Count of Ending destructions that got past the null check. Reaching kJobs opens all_ended.
  int ended = 0;
  Gate all_ended;
};

// Two hundred jobs go to a two-worker pool. Each job appends the name of the thread it runs under,
// and the results are read only after the pool's scope has closed.
TEST(WorkerPool, RunsEveryJobOnceUnderItsNameOnItsOwnThreads) {
  constexpr int kJobs = 200;
  // Every job captures copies of these shared_ptrs, so Seen and the gate stay alive for as long as
  // the pool keeps any job.
  auto seen = std::make_shared<Seen>();
  auto all_done = std::make_shared<Gate>();
  {
    // The pool's lifetime ends at the closing brace, so every check below runs after it is
    // destroyed.
    WorkerPool pool(2);
    for (int i = 0; i < kJobs; ++i) {
      pool.submit("job " + std::to_string(i), [seen, all_done] {
        std::lock_guard lock(seen->mutex);
        seen->names.emplace_back(platform::current_thread_name());
        seen->threads.insert(std::this_thread::get_id());
        // The size is checked under the lock, so exactly one job sees 200 and opens the gate.
        if (seen->names.size() == kJobs) all_done->open();
      });
    }
    // ASSERT rather than EXPECT: if the wait reports false, the test stops instead of checking
    // partial results.
    ASSERT_TRUE(all_done->wait());
  }
  std::lock_guard lock(seen->mutex);
  std::set<std::string> unique(seen->names.begin(), seen->names.end());
  // There are 200 appends and 200 distinct names, so no job ran twice and none ran under another
  // job's name.
  EXPECT_EQ(unique.size(), static_cast<std::size_t>(kJobs)) << "every job ran once, under its own name";
  EXPECT_TRUE(unique.contains("job 0"));
  EXPECT_TRUE(unique.contains("job 199"));
  // At most two thread ids, matching WorkerPool(2). The next check shows the submitting thread
  // never ran a job itself.
  EXPECT_LE(seen->threads.size(), 2u);
  EXPECT_FALSE(seen->threads.contains(std::this_thread::get_id()));
}

// "bad" panics through platform::panic. With a single worker, "good" running at all shows the pool
// carried on past the panic.
TEST(WorkerPool, AJobThatPanicsLeavesTheWorkerServing) {
  auto ran = std::make_shared<std::atomic<int>>(0);
  auto done = std::make_shared<Gate>();
  {
    WorkerPool pool(1);
    pool.submit("bad", [] { platform::panic("job failed"); });
    pool.submit("good", [ran, done] {
      ++*ran;
      done->open();
    });
    EXPECT_TRUE(done->wait());
  }
  EXPECT_EQ(*ran, 1);
}

// Jobs are kept in storage the pool reuses; jobs of every size must still
// each run once under their own name, and each job's state must end once,
// on the worker, before the worker takes the next one.
TEST(WorkerPool, JobsOfMixedSizesRunOnceAndTheirStateEndsOnTheWorker) {
  // static, so the local class Ending can read it in its destructor.
  static constexpr int kJobs = 60;
  // Each job holds an Ending by value, and its destructor records when that job's state is torn
  // down. Any destruction on the submitting thread is tagged " here", which breaks the exact
  // "ended <name>" count below.
  struct Ending {
    std::shared_ptr<Seen> seen;
    std::string name;
    Ending(std::shared_ptr<Seen> s, std::string n) : seen(std::move(s)), name(std::move(n)) {}
    // The defaulted move leaves the source's shared_ptr empty. Moved-from copies therefore return
    // at the null check on destruction, and only the Ending inside the stored job is counted.
    Ending(Ending&& other) noexcept = default;
    ~Ending() {
      if (!seen) return;
      std::lock_guard lock(seen->mutex);
      seen->names.push_back("ended " + name + (std::this_thread::get_id() == seen->submitter ? " here" : ""));
      if (++seen->ended == kJobs) seen->all_ended.open();
    }
  };
  auto seen = std::make_shared<Seen>();
  seen->submitter = std::this_thread::get_id();
  auto all_done = std::make_shared<Gate>();
  {
    WorkerPool pool(2);
    for (int i = 0; i < kJobs; ++i) {
      // Every third job is large, and the names outgrow a short string.
      std::string name = (i % 2 == 0 ? "job " : "a job with a name too long for a short string ") + std::to_string(i);
      auto run = [seen, all_done] {
        std::lock_guard lock(seen->mutex);
        seen->names.emplace_back(platform::current_thread_name());
        if (++seen->ran == kJobs) all_done->open();
      };
      // Jobs 0, 3, 6 and so on also carry a 4096-byte array, so the pool's storage receives
      // closures of very different sizes.
      if (i % 3 == 0) {
        pool.submit(name, [run, ending = Ending(seen, name), padding = std::array<char, 4096>{}]() {
          (void)padding;
          run();
        });
      } else {
        pool.submit(name, [run, ending = Ending(seen, name)] { run(); });
      }
    }
    ASSERT_TRUE(all_done->wait());
  }
  // The last job may still be ending on its worker as the pool stops.
  ASSERT_TRUE(seen->all_ended.wait());
  std::lock_guard lock(seen->mutex);
  // A multiset, because the names now mix run names with "ended ..." entries, and the count of
  // each matters.
  std::multiset<std::string> names(seen->names.begin(), seen->names.end());
  for (int i = 0; i < kJobs; ++i) {
    const std::string name =
        (i % 2 == 0 ? "job " : "a job with a name too long for a short string ") + std::to_string(i);
    EXPECT_EQ(names.count(name), 1u) << name;
    // A count of exactly one fails both when a job's state ended twice and when it ended on the
    // submitter, which is recorded as "ended <name> here".
    EXPECT_EQ(names.count("ended " + name), 1u) << name << " ends once, on its worker";
  }
}

// A job that ends its worker's thread costs the pool nothing: with one
// worker, each later job still runs, on a new thread, with the mask the
// workers start with.
TEST(WorkerPool, AWorkerWhoseJobEndsItsThreadIsReplaced) {
  // Each of the first three jobs blocks every signal and then ends its own thread with
  // pthread_exit. The last job can therefore only run on a thread started after them.
  auto ran = std::make_shared<std::atomic<int>>(0);
  auto done = std::make_shared<Gate>();
  // It starts true, so a last job that never runs also fails the final check.
  auto blocked_in_last = std::make_shared<std::atomic<bool>>(true);
  {
    WorkerPool pool(1);
    for (int i = 0; i < 3; ++i) {
      pool.submit("ends its thread", [] {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
        ::pthread_exit(nullptr);
      });
    }
    pool.submit("after them", [ran, done, blocked_in_last] {
      sigset_t mask;
      ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      *blocked_in_last = sigismember(&mask, SIGSEGV) == 1;
      ++*ran;
      done->open();
    });
    // The wait is capped at 30 seconds. A false result stops the test through the ASSERT.
    ASSERT_TRUE(done->wait(std::chrono::seconds(30)));
  }
  EXPECT_EQ(*ran, 1);
  // SIGSEGV unblocked in the last job shows its thread did not carry the all-blocked mask the
  // exited jobs set.
  EXPECT_FALSE(*blocked_in_last);
}

// "blocks" blocks SIGSEGV and returns normally. "looks" runs on the same single worker and must
// find SIGSEGV unblocked again.
TEST(WorkerPool, EachJobStartsWithTheWorkersSignalMask) {
  // It starts true, so a "looks" job that never runs fails the check too.
  auto blocked_in_second = std::make_shared<std::atomic<bool>>(true);
  auto done = std::make_shared<Gate>();
  {
    WorkerPool pool(1);
    pool.submit("blocks", [] {
      sigset_t segv;
      sigemptyset(&segv);
      sigaddset(&segv, SIGSEGV);
      ::pthread_sigmask(SIG_BLOCK, &segv, nullptr);
    });
    pool.submit("looks", [blocked_in_second, done] {
      sigset_t mask;
      ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      *blocked_in_second = sigismember(&mask, SIGSEGV) == 1;
      done->open();
    });
    ASSERT_TRUE(done->wait(std::chrono::seconds(30)));
  }
  EXPECT_FALSE(*blocked_in_second);
}

// The fixture sets HARNESS_REUSE_THREADS to "1" before each test, a value the first test shows
// reuse_threads_requested reads as on.
class ReusedThreads : public ::testing::Test {
 protected:
  harness::testing::ScopedEnv env_;
  void SetUp() override { env_.set("HARNESS_REUSE_THREADS", "1"); }
};

// Twelve tests go through run_tests twice, with one worker and then with three. Each test records
// its thread name and thread id.
TEST_F(ReusedThreads, EventsKeepTheirOrderAndTestsShareTheWorkers) {
  for (std::size_t workers : {1, 3}) {
    auto seen = std::make_shared<Seen>();
    std::vector<model::TestDescAndFn> tests;
    for (int i = 0; i < 12; ++i) {
      tests.push_back(make_test("t" + std::to_string(i), model::TestFn::dynamic_test([seen]() -> model::TestOutcome {
        std::lock_guard lock(seen->mutex);
        seen->names.emplace_back(platform::current_thread_name());
        seen->threads.insert(std::this_thread::get_id());
        return {};
      })));
    }
    EventLog log;
    ASSERT_TRUE(run_tests(opts_with_threads(workers), std::move(tests), log.callback()));
    ASSERT_EQ(log.results.size(), 12u);
    // Only one worker gives a fixed order. There, t0's start and result must come right after the
    // two leading lines, at indexes 2 and 3.
    if (workers == 1) {
      EXPECT_EQ(log.lines[2], "start t0");
      EXPECT_EQ(log.lines[3], "result t0 ok");
    }
    std::lock_guard lock(seen->mutex);
    // With reuse on, the tests share at most `workers` threads, and the calling thread never runs
    // one.
    EXPECT_LE(seen->threads.size(), workers);
    EXPECT_FALSE(seen->threads.contains(std::this_thread::get_id()));
    std::set<std::string> names(seen->names.begin(), seen->names.end());
    EXPECT_EQ(names.size(), 12u) << "each test ran under its own name";
    EXPECT_TRUE(names.contains("t0"));
  }
}

// Fail-fast with three workers: "bad" fails while busy1 and busy2 wait on a gate that opens only
// after run_tests has returned.
TEST_F(ReusedThreads, FailFastAbandonsRunningTests) {
  auto gate = std::make_shared<Gate>();
  const auto blocked = [gate]() -> model::TestOutcome {
    gate->wait();
    return {};
  };
  std::vector<model::TestDescAndFn> tests;
  tests.push_back(make_test("bad", testing::failing()));
  tests.push_back(make_test("busy1", model::TestFn::dynamic_test(blocked)));
  tests.push_back(make_test("busy2", model::TestFn::dynamic_test(blocked)));
  tests.push_back(make_test("late", testing::passing()));
  cli::TestOpts opts = opts_with_threads(3);
  opts.fail_fast = true;
  EventLog log;
  // run_tests returns, and must return true, while busy1 and busy2 are still blocked. Opening the
  // gate afterwards releases them.
  EXPECT_TRUE(run_tests(opts, std::move(tests), log.callback()));
  gate->open();
  // The log stops at bad's result: busy1 and busy2 have a start but no result, and "late" never
  // starts.
  EXPECT_EQ(log.lines, (Lines{"filtered 0", "run 4", "start bad", "start busy1", "start busy2", "result bad failed"}));
}

}  // namespace
}  // namespace harness::execution
