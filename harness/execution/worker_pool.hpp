// Persistent worker threads for the reuse mode: each takes the next job from
// one queue and runs it under the job's thread name.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "harness/platform/signal_mask.hpp"
#include "harness/platform/thread.hpp"

namespace harness::execution {

// Whether HARNESS_REUSE_THREADS asks for persistent workers (any value but
// "0" or empty).
bool reuse_threads_requested();

class WorkerPool {
 public:
  using Job = std::move_only_function<void()>;

  // Starts `workers` threads (at least one). Stops the harness with "failed
  // to spawn thread to run test: ..." when none can be started.
  explicit WorkerPool(std::size_t workers);
  // Stops the workers. Waits for them when none is running a job; otherwise
  // (an early stop) abandons them: each ends after its current job.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `job`; the worker that takes it carries `name` while it runs.
  // A job must not panic (it is a test's whole task, which catches panics).
  // A job that ends its worker's thread (pthread_exit in a test) gets the
  // worker replaced. After each job the worker's signal mask is put back.
  void submit(std::string name, Job job);
  // Adds a worker in place of one stuck in a job the run gave up on; that
  // one ends once its job returns, if ever (see leave_after_job).
  void replace_stuck_worker();
  // Called from a job the run gave up on: its worker, already replaced,
  // ends after the job instead of taking another.
  static void leave_after_job() noexcept;

 private:
  struct Entry {
    std::string name;
    Job job;
  };
  // Shared by the pool and its workers (which may outlive it when
  // abandoned); `mutex` guards every field but `queued`, which counts jobs
  // for spinning without the lock. It is raised after the mutex is released
  // (so a worker that sees it finds the mutex free) and may dip below zero
  // while a worker takes a job whose count is not raised yet.
  struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Entry> queue;
    std::atomic<std::ptrdiff_t> queued{0};
    std::size_t busy = 0;
    bool stopping = false;
    // Replacements are added by the worker they replace.
    std::vector<platform::JoinHandle> workers;
  };

  static support::IoResult<void> start_worker(const std::shared_ptr<Shared>& shared, std::string name);
  static void work(const std::shared_ptr<Shared>& shared);
  static void replace_lost_worker(const std::shared_ptr<Shared>& shared, const platform::SavedSignalMask& mask) noexcept;

  std::shared_ptr<Shared> shared_;
};

}  // namespace harness::execution
