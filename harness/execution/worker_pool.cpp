// The worker loop of the reuse mode and the queue it takes jobs from.
#include "harness/execution/worker_pool.hpp"

#include <optional>
#include <utility>

#include "harness/platform/env.hpp"
#include "harness/platform/panic.hpp"

namespace harness::execution {

bool reuse_threads_requested() {
  const auto value = platform::env_var("HARNESS_REUSE_THREADS");
  return value && !value->empty() && *value != "0";
}

WorkerPool::WorkerPool(std::size_t workers) : shared_(std::make_shared<Shared>()) {
  if (workers == 0) workers = 1;
  for (std::size_t i = 0; i < workers; ++i) {
    auto handle = platform::spawn_named("test worker " + std::to_string(i + 1), [shared = shared_] { work(shared); });
    if (handle) {
      workers_.push_back(std::move(*handle));
      continue;
    }
    // Out of threads: make do with the workers there are.
    if (handle.error().kind == support::IoErrorKind::WouldBlock && !workers_.empty()) break;
    platform::panic("failed to spawn thread to run test: " + handle.error().display());
  }
}

WorkerPool::~WorkerPool() {
  bool idle = false;
  std::deque<Entry> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->queue);
    shared_->queued.store(0, std::memory_order_relaxed);
    idle = shared_->busy == 0;
  }
  shared_->ready.notify_all();
  if (idle) {
    for (auto& worker : workers_) worker.join();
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

void WorkerPool::work(const std::shared_ptr<Shared>& shared) {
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
      const platform::ThreadNameScope scope(name);
      // A test's task catches its body's panics; one escaping it anyway has
      // been reported by the panic hook, and the worker goes on.
      (void)platform::catch_panic([&] { job(); });
      job = nullptr;  // the task's sender and body die while the name holds
    }
    std::lock_guard lock(shared->mutex);
    --shared->busy;
  }
}

}  // namespace harness::execution
