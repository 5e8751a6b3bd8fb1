// The worker loop of the reuse mode and the queue it takes jobs from.
#include "harness/execution/worker_pool.hpp"

#include <optional>
#include <utility>

#include "harness/platform/env.hpp"
#include "harness/platform/fork_guard.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/signal_mask.hpp"

namespace harness::execution {

bool reuse_threads_requested() {
  const auto value = platform::env_var("HARNESS_REUSE_THREADS");
  return value && !value->empty() && *value != "0";
}

support::IoResult<void> WorkerPool::start_worker(const std::shared_ptr<Shared>& shared, std::string name) {
  auto handle = platform::spawn_named(std::move(name), [shared] { work(shared); });
  if (!handle) return std::unexpected(std::move(handle).error());
  const std::lock_guard lock(shared->mutex);
  shared->workers.push_back(std::move(*handle));
  return {};
}

WorkerPool::WorkerPool(std::size_t workers) : shared_(std::make_shared<Shared>()) {
  if (workers == 0) workers = 1;
  for (std::size_t i = 0; i < workers; ++i) {
    auto started = start_worker(shared_, "test worker " + std::to_string(i + 1));
    if (started) continue;
    // Out of threads: make do with the workers there are.
    if (started.error().kind == support::IoErrorKind::WouldBlock && i > 0) break;
    platform::panic("failed to spawn thread to run test: " + started.error().display());
  }
}

WorkerPool::~WorkerPool() {
  bool idle = false;
  std::deque<Entry> dropped;
  std::vector<platform::JoinHandle> workers;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->queue);
    shared_->queued.store(0, std::memory_order_relaxed);
    idle = shared_->busy == 0;
    workers.swap(shared_->workers);
  }
  shared_->ready.notify_all();
  if (idle) {
    for (auto& worker : workers) worker.join();
  }
  // Otherwise the handles detach the workers as they are dropped.
}

void WorkerPool::submit(std::string name, Job job) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back(Entry{std::move(name), std::move(job)});
  }
  shared_->queued.fetch_add(1, std::memory_order_release);
  shared_->ready.notify_one();
}

namespace {
// Set by a job the run gave up on, read by its worker: one thread, no lock.
thread_local bool leaving = false;
}  // namespace

void WorkerPool::replace_stuck_worker() {
  // Without a new thread the pool makes do with fewer workers.
  (void)start_worker(shared_, "test worker");
}

void WorkerPool::leave_after_job() noexcept { leaving = true; }

void WorkerPool::replace_lost_worker(const std::shared_ptr<Shared>& shared,
                                     const platform::SavedSignalMask& mask) noexcept {
  // The replacement inherits this thread's mask, which the test may have
  // changed.
  mask.restore();
  bool stopping = false;
  {
    std::lock_guard lock(shared->mutex);
    --shared->busy;
    stopping = shared->stopping;
  }
  // A forked copy of the process has no run to serve; a worker the run
  // gave up on was replaced already.
  if (stopping || platform::in_forked_child() || std::exchange(leaving, false)) return;
  try {
    // Without a replacement the pool shrinks; the run goes on while a
    // worker is left.
    (void)start_worker(shared, "test worker");
  } catch (...) {
  }
}

void WorkerPool::work(const std::shared_ptr<Shared>& shared) {
  // The mask the worker started with; every test starts with it.
  const platform::SavedSignalMask mask;
  for (;;) {
    std::string name;
    Job job;
    platform::spin_until(
        [](const void* context) {
          return static_cast<const Shared*>(context)->queued.load(std::memory_order_acquire) > 0;
        },
        shared.get());
    {
      std::unique_lock lock(shared->mutex);
      shared->ready.wait(lock, [&] { return !shared->queue.empty() || shared->stopping; });
      if (shared->stopping) return;
      name = std::move(shared->queue.front().name);
      job = std::move(shared->queue.front().job);
      shared->queue.pop_front();
      shared->queued.fetch_sub(1, std::memory_order_relaxed);
      ++shared->busy;
    }
    {
      // Disarmed when the job returns; otherwise the job is ending this
      // thread, and the pool gets a new worker.
      struct Replacement {
        const std::shared_ptr<Shared>& shared;
        const platform::SavedSignalMask& mask;
        bool armed = true;
        ~Replacement() {
          if (armed) replace_lost_worker(shared, mask);
        }
      } replacement{shared, mask};
      const platform::ThreadNameScope scope(name);
      // A test's task catches its body's panics; one escaping it anyway has
      // been reported by the panic hook, and the worker goes on.
      (void)platform::catch_panic([&] { job(); });
      job = nullptr;  // the task's sender and body die while the name holds
      replacement.armed = false;
    }
    mask.restore();
    // A forked copy that got here has left its test: it must not take the
    // next one.
    if (platform::in_forked_child()) platform::end_forked_child(true);
    std::lock_guard lock(shared->mutex);
    --shared->busy;
    if (std::exchange(leaving, false)) return;
  }
}

}  // namespace harness::execution
