// Persistent worker threads for the reuse mode: each takes the next job from
// one queue and runs it under the job's thread name.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/platform/signal_mask.hpp"
#include "harness/platform/thread.hpp"

namespace harness::execution {

// Whether HARNESS_REUSE_THREADS asks for persistent workers (any value but
// "0" or empty).
bool reuse_threads_requested();

class WorkerPool {
 public:
  // Starts `workers` threads (at least one). Stops the harness with "failed
  // to spawn thread to run test: ..." when none can be started. `spin` is
  // how idle workers wait for a job before they block.
  explicit WorkerPool(std::size_t workers, platform::Spin spin = platform::Spin::Pause);
  // Stops the workers. Waits for them when none is running a job; otherwise
  // (an early stop) abandons them: each ends after its current job.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `job`; the worker that takes it carries `name` while it runs.
  // A job must not panic (it is a test's whole task, which catches panics).
  // A job that ends its worker's thread (pthread_exit in a test) gets the
  // worker replaced. After each job the worker's signal mask is put back.
  template <class F>
  void submit(std::string_view name, F&& job) {
    using Held = JobOf<std::decay_t<F>>;
    static_assert(alignof(Held) <= alignof(std::max_align_t));
    Block& block = take_block(sizeof(Held));
    block.name.assign(name);
    block.job = ::new (static_cast<void*>(block.storage.get())) Held(std::forward<F>(job));
    push(block);
  }
  // Adds a worker in place of one stuck in a job the run gave up on; that
  // one ends once its job returns, if ever (see leave_after_job).
  void replace_stuck_worker();
  // Called from a job the run gave up on: its worker, already replaced,
  // ends after the job instead of taking another.
  static void leave_after_job() noexcept;

 private:
  struct Job {
    virtual void run() = 0;
    virtual ~Job() = default;
  };
  template <class F>
  struct JobOf final : Job {
    explicit JobOf(F&& f) : fn(std::move(f)) {}
    explicit JobOf(const F& f) : fn(f) {}
    void run() override { fn(); }
    F fn;
  };
  // A job's storage and name, reused job after job: the worker ends the
  // job but hands the memory back to the submitting thread, so no memory
  // is freed by a thread other than the one that took it (which makes both
  // threads wait on the allocator's lock).
  struct Block {
    std::string name;
    std::unique_ptr<std::max_align_t[]> storage;
    std::size_t room = 0;  // bytes
    Job* job = nullptr;
    Block* next = nullptr;  // in the list of returned blocks
    // Ends the job in place; the storage stays for the next one.
    void finish() noexcept;
  };
  // Shared by the pool and its workers (which may outlive it when
  // abandoned); `mutex` guards every field but the atomics. `queued` counts
  // jobs for spinning without the lock. It is raised after the mutex is
  // released (so a worker that sees it finds the mutex free) and may dip
  // below zero while a worker takes a job whose count is not raised yet.
  // `busy` is raised with the lock held and lowered without it; `returned`
  // is a list workers push finished jobs' blocks onto and the pool takes
  // whole, so a worker takes the lock once a job.
  struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<Block*> queue;  // from `head` on, oldest first
    std::size_t head = 0;
    std::vector<std::unique_ptr<Block>> blocks;  // every block, owned here
    std::atomic<Block*> returned{nullptr};
    std::atomic<std::ptrdiff_t> queued{0};
    std::atomic<std::size_t> busy{0};
    bool stopping = false;
    platform::Spin spin = platform::Spin::Pause;  // set before the workers start
    // Replacements are added by the worker they replace.
    std::vector<platform::JoinHandle> workers;

    ~Shared();
    Block* pop_locked();
    void give_back(Block& block) noexcept;
  };

  Block& take_block(std::size_t size);
  void push(Block& block);
  static support::IoResult<void> start_worker(const std::shared_ptr<Shared>& shared, std::string name);
  static void work(const std::shared_ptr<Shared>& shared);
  static void replace_lost_worker(const std::shared_ptr<Shared>& shared, const platform::SavedSignalMask& mask,
                                  Block& block) noexcept;

  std::shared_ptr<Shared> shared_;
  // Blocks handed back by the workers, ready for the next jobs; used by the
  // submitting thread alone.
  std::vector<Block*> spare_;
};

}  // namespace harness::execution
