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

WorkerPool::WorkerPool(std::size_t workers, platform::Spin spin) : shared_(std::make_shared<Shared>()) {
  shared_->spin = spin;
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
  std::vector<Block*> dropped;
  std::vector<platform::JoinHandle> workers;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.assign(shared_->queue.begin() + static_cast<std::ptrdiff_t>(shared_->head), shared_->queue.end());
    shared_->queue.clear();
    shared_->head = 0;
    shared_->queued.store(0, std::memory_order_relaxed);
    idle = shared_->busy == 0;
    workers.swap(shared_->workers);
  }
  // Ended outside the lock: a job's end may send on a channel.
  for (Block* block : dropped) block->finish();
  shared_->ready.notify_all();
  if (idle) {
    for (auto& worker : workers) worker.join();
  }
  // Otherwise the handles detach the workers as they are dropped.
}

void WorkerPool::Block::finish() noexcept {
  if (job == nullptr) return;
  job->~Job();
  job = nullptr;
}

WorkerPool::Shared::~Shared() {
  for (auto& block : blocks) block->finish();
}

WorkerPool::Block* WorkerPool::Shared::pop_locked() {
  Block* block = queue[head++];
  if (head == queue.size()) {
    queue.clear();
    head = 0;
  } else if (head >= 64 && head * 2 >= queue.size()) {
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
  }
  return block;
}

void WorkerPool::Shared::give_back(Block& block) noexcept {
  block.next = returned.load(std::memory_order_relaxed);
  while (!returned.compare_exchange_weak(block.next, &block, std::memory_order_release, std::memory_order_relaxed)) {
  }
}

WorkerPool::Block& WorkerPool::take_block(std::size_t size) {
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = spare_.size(); i-- > 0;) {
      if (spare_[i]->room < size) continue;
      Block* block = spare_[i];
      spare_[i] = spare_.back();
      spare_.pop_back();
      return *block;
    }
    // The workers' returns, taken whole: only this thread takes from the list.
    for (Block* block = shared_->returned.exchange(nullptr, std::memory_order_acquire); block != nullptr;
         block = block->next)
      spare_.push_back(block);
  }
  auto block = std::make_unique<Block>();
  const std::size_t units = (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  block->storage = std::make_unique_for_overwrite<std::max_align_t[]>(units);
  block->room = units * sizeof(std::max_align_t);
  Block& taken = *block;
  std::lock_guard lock(shared_->mutex);
  shared_->blocks.push_back(std::move(block));
  return taken;
}

void WorkerPool::push(Block& block) {
  {
    const auto lock = platform::lock_spinning(shared_->mutex);
    shared_->queue.push_back(&block);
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

void WorkerPool::replace_lost_worker(const std::shared_ptr<Shared>& shared, const platform::SavedSignalMask& mask,
                                     Block& block) noexcept {
  block.finish();
  // The replacement inherits this thread's mask, which the test may have
  // changed.
  mask.restore();
  bool stopping = false;
  {
    std::lock_guard lock(shared->mutex);
    --shared->busy;
    stopping = shared->stopping;
  }
  shared->give_back(block);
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
    Block* block = nullptr;
    platform::spin_until(
        [](const void* context) {
          return static_cast<const Shared*>(context)->queued.load(std::memory_order_acquire) > 0;
        },
        shared.get(), platform::kSpinBeforeBlock, shared->spin);
    {
      auto lock = platform::lock_spinning(shared->mutex);
      shared->ready.wait(lock, [&] { return shared->head < shared->queue.size() || shared->stopping; });
      if (shared->stopping) return;
      block = shared->pop_locked();
      shared->queued.fetch_sub(1, std::memory_order_relaxed);
      ++shared->busy;
    }
    {
      // Disarmed when the job returns; otherwise the job is ending this
      // thread, and the pool gets a new worker.
      struct Replacement {
        const std::shared_ptr<Shared>& shared;
        const platform::SavedSignalMask& mask;
        Block& block;
        bool armed = true;
        ~Replacement() {
          if (armed) replace_lost_worker(shared, mask, block);
        }
      } replacement{shared, mask, *block};
      const platform::ThreadNameScope scope(block->name);
      // A test's task catches its body's panics; one escaping it anyway has
      // been reported by the panic hook, and the worker goes on.
      (void)platform::catch_panic([&] { block->job->run(); });
      block->finish();  // the task's sender and body die while the name holds
      replacement.armed = false;
    }
    mask.restore();
    // A forked copy that got here has left its test: it must not take the
    // next one.
    if (platform::in_forked_child()) platform::end_forked_child(true);
    shared->busy.fetch_sub(1, std::memory_order_release);
    shared->give_back(*block);
    if (std::exchange(leaving, false)) return;
  }
}

}  // namespace harness::execution
