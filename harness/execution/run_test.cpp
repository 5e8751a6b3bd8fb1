#include "harness/execution/run_test.hpp"

#include <cxxabi.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <new>

#include "harness/bench/benchmark.hpp"
#include "harness/formatters/output_formatter.hpp"
#include "harness/platform/capture.hpp"
#include "harness/platform/fatal_report.hpp"
#include "harness/platform/fork_guard.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/process.hpp"
#include "harness/platform/signal_mask.hpp"
#include "harness/platform/test_thread.hpp"

namespace harness::execution {

namespace {

std::string& program_path_storage() {
  static auto* path = new std::string;  // set once by the entry, before any worker starts
  return *path;
}

std::optional<model::TestExecTime> elapsed_since(const std::optional<std::chrono::steady_clock::time_point>& start) {
  if (!start) return std::nullopt;
  return model::TestExecTime{std::chrono::steady_clock::now() - *start};
}

std::optional<std::chrono::steady_clock::time_point> start_clock(bool report_time) {
  if (!report_time) return std::nullopt;
  return std::chrono::steady_clock::now();
}

// Called inside a catch block: fails the test with what was caught. Even
// the message is built without allocating when memory has run out.
void fail_with_current_exception(CompletionSlot& slot) noexcept {
  constexpr std::string_view kWhy = "the harness could not finish running this test: ";
  try {
    const support::PanicPayload payload = platform::current_exception_payload();
    if (payload.is_text()) {
      slot.fail(kWhy, payload.text());
    } else {
      slot.fail(kWhy, "exception of type " + payload.type_name());
    }
  } catch (const std::bad_alloc&) {
    slot.fail(kWhy, "out of memory");
  } catch (...) {
    slot.fail(kWhy, "an exception while describing an exception");
  }
}

// Everything one worker needs, run exactly once by whichever thread takes it.
struct WorkerTask {
  model::TestId id;
  model::TestDesc desc;
  RunnableTest runnable;
  // Every test sends exactly one completion, or the run loop waits for
  // ever: the slot sends a failure when the harness's own work for the test
  // fails or the thread ends under it.
  CompletionSlot slot;
  std::optional<model::TestTimeOptions> time_opts;
  RunMode mode;
  bool nocapture;
  bool bench_benchmarks;
  std::shared_ptr<TestWatch> watch;
  std::uint64_t limit_ms;

  HARNESS_CATCHES_THREAD_END void run() && {
    slot.reserve_message();
    const bool report_time = time_opts.has_value();
    try {
      if (mode == RunMode::InProcess) {
        run_test_in_process(id, std::move(desc), nocapture, report_time, std::move(runnable), slot,
                            std::move(time_opts), watch.get());
      } else {
        spawn_test_subprocess(id, std::move(desc), nocapture, report_time, slot, std::move(time_opts),
                              bench_benchmarks, limit_ms);
      }
    } catch (abi::__forced_unwind&) {
      throw;  // the thread is ending (pthread_exit, cancellation): the slot reports it
    } catch (...) {
      fail_with_current_exception(slot);
    }
  }
};

// The task slot shared by the calling thread and the new thread; its mutex
// guards the optional task.
struct TaskSlot {
  std::mutex mutex;
  std::optional<WorkerTask> task;

  std::optional<WorkerTask> take() {
    std::lock_guard lock(mutex);
    return std::exchange(task, std::nullopt);
  }
};

}  // namespace

void set_program_path(std::string path) { program_path_storage() = std::move(path); }

const std::string& program_path() { return program_path_storage(); }

std::optional<platform::JoinHandle> run_test(const cli::TestOpts& opts, bool force_ignore, model::TestId id,
                                             model::TestDescAndFn test, RunMode mode, CompletionSender sender,
                                             WorkerPool* pool, std::shared_ptr<TestWatch> watch) {
  if (force_ignore || test.desc.ignore) {
    sender.send(model::CompletedTest{id, std::move(test.desc), model::TestResult::ignored(), std::nullopt, {}});
    return std::nullopt;
  }
  auto runnable = into_runnable(std::move(test.testfn));
  if (auto* bench_body = std::get_if<RunnableBench>(&runnable)) {
    auto body = std::move(*bench_body).into_body();
    bench::benchmark(id, std::move(test.desc), std::move(sender), opts.nocapture, body);
    return std::nullopt;
  }
  auto& runnable_test = std::get<RunnableTest>(runnable);
  if (runnable_test.is_dynamic() && mode == RunMode::SpawnChild)
    platform::panic("Cannot run dynamic test fn out-of-process");

  // The name's text stays where it is as the descriptor moves.
  const std::string_view test_name = test.desc.name.as_slice();
  const std::uint64_t limit_ms = mode == RunMode::SpawnChild ? time_limit_ms(test.desc, opts) : 0;
  CompletionSlot completion(id, test.desc, std::move(sender), watch);
  WorkerTask task{id,   std::move(test.desc), std::move(runnable_test), std::move(completion), opts.time_options,
                  mode, opts.nocapture,      opts.bench_benchmarks,     std::move(watch),      limit_ms};
  if (pool != nullptr) {
    pool->submit(test_name, [task = std::move(task)]() mutable { std::move(task).run(); });
    return std::nullopt;
  }
  auto slot = std::make_shared<TaskSlot>();
  slot->task.emplace(std::move(task));
  auto handle = platform::spawn_named(std::string(test_name), [slot] {
    if (auto task = slot->take()) std::move(*task).run();
  });
  if (handle) return std::move(*handle);
  if (handle.error().kind == support::IoErrorKind::WouldBlock) {
    // Out of threads: run the test here instead. The threads started later
    // inherit this thread's signal mask, so the test's changes are undone.
    const platform::SavedSignalMask mask;
    if (auto task = slot->take()) std::move(*task).run();
    mask.restore();
    return std::nullopt;
  }
  platform::panic("failed to spawn thread to run test: " + handle.error().display());
}

namespace {

// Ends the test's capture on every way out of its body, the test's thread
// ending included: the slot then keeps what the test printed.
class CaptureScope {
 public:
  CaptureScope(bool nocapture, CompletionSlot& slot)
      : sink_(std::make_shared<platform::CaptureSink>()), slot_(slot), open_(!nocapture) {
    if (open_) platform::set_output_capture(sink_);
  }
  ~CaptureScope() {
    if (!open_) return;
    try {
      platform::set_output_capture(nullptr);
      slot_.keep_output(sink_->close());
    } catch (...) {
      // No memory for the unfinished line: the rest is still kept.
    }
  }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;

  // Lets the run loop take the output of a test it gives up on.
  void share_with(TestWatch& watch) const {
    if (open_) watch.watch_output(sink_);
  }

  // Ends the capture; returns what the test printed and a panic message of
  // a thread it started.
  std::string close(std::optional<std::string>& thread_panic) {
    open_ = false;
    platform::set_output_capture(nullptr);
    // A test may have replaced the streams (sync_with_stdio(false), rdbuf).
    platform::repair_stream_dispatch();
    std::string captured = sink_->close();
    std::lock_guard lock(sink_->mutex);
    thread_panic = std::move(sink_->thread_panic);
    return captured;
  }

 private:
  platform::SinkRef sink_;
  CompletionSlot& slot_;
  bool open_;
};

}  // namespace

void run_test_in_process(model::TestId id, model::TestDesc desc, bool nocapture, bool report_time,
                         RunnableTest runnable, CompletionSlot& slot,
                         std::optional<model::TestTimeOptions> time_opts, TestWatch* watch) {
  CaptureScope capture(nocapture, slot);
  platform::Deadline deadline;
  if (watch != nullptr) {
    capture.share_with(*watch);
    deadline = watch->deadline();
    // Out of time before it started (it waited for a worker): not run.
    if (watch->claimed()) return;
  }
  const auto start = start_clock(report_time);
  std::optional<support::PanicPayload> failure;
  std::optional<support::PanicPayload> panic;
  {
    // Named if the test crashes the process or ends it.
    const platform::RunningTestMark mark(desc.name.as_slice());
    const platform::CurrentTestScope current(desc.name.as_slice(), deadline);
    platform::ensure_alt_signal_stack();
    panic = platform::catch_panic([&] {
      if (auto outcome = runnable.run(); !outcome) failure = support::PanicPayload::text(std::move(outcome).error());
    });
  }
  if (panic) failure = std::move(panic);
  // A copy the body forked that came back here leaves with the body's end.
  if (platform::in_forked_child()) platform::end_forked_child(failure.has_value());
  const auto exec_time = elapsed_since(start);
  std::optional<std::string> thread_panic;
  std::string captured = capture.close(thread_panic);
  if (!failure && thread_panic) failure = support::PanicPayload::text(std::move(*thread_panic));
  auto result = model::calc_result(desc, failure, time_opts, exec_time);
  if (auto reason = platform::take_skip(); reason && !failure) result = model::TestResult::skipped(std::move(*reason));
  if (auto message = platform::take_failure_message(); message && result.kind == model::TestResult::Kind::Failed)
    result = model::TestResult::failed_with_message(std::move(*message));
  slot.send(model::CompletedTest{id, std::move(desc), std::move(result), exec_time, std::move(captured)});
  // A test that took the fatal signals' handlers away gets them back here,
  // while the run loop reports its result. One test at a time, the next
  // starts after this: on this worker, or once this thread has ended.
  platform::restore_fatal_handlers();
}

void spawn_test_subprocess(model::TestId id, model::TestDesc desc, bool nocapture, bool report_time,
                           CompletionSlot& slot, std::optional<model::TestTimeOptions> time_opts,
                           bool bench_benchmarks, std::uint64_t limit_ms) {
  const std::string& program = program_path();
  std::vector<std::pair<std::string, std::string>> env{{"__VREK_TEST_INVOKE", std::string(desc.name.as_slice())}};
  if (bench_benchmarks) env.emplace_back("__VREK_TEST_BENCH_BENCHMARKS", "1");

  const auto start = start_clock(report_time);
  // Named if the run is stopped (SIGTERM) while the child runs.
  std::optional<platform::RunningTestMark> mark(std::in_place, desc.name.as_slice());
  platform::Deadline deadline;
  if (limit_ms != 0) deadline = deadline_after(std::chrono::steady_clock::now(), limit_ms);
  auto child = platform::run_child(program, env, !nocapture, deadline);
  mark.reset();
  if (!child && child.error().kind == support::IoErrorKind::OutOfMemory) {
    std::string why = "failed to collect the output of the child process: " + child.error().display();
    slot.send(model::CompletedTest{id, std::move(desc), model::TestResult::failed_with_message(std::move(why)),
                                   std::nullopt, {}});
    return;
  }
  if (!child) {
    std::string output = "Failed to spawn " + program + " as child for test: " + child.error().debug();
    slot.send(model::CompletedTest{id, std::move(desc), model::TestResult::failed(), std::nullopt, std::move(output)});
    return;
  }
  const auto exec_time = elapsed_since(start);
  auto result = model::get_result_from_exit_code(desc, child->wait_status, time_opts, exec_time);
  if (result.kind == model::TestResult::Kind::Ignored) result.message = model::take_skip_reason(child->err);
  if (child->timed_out) result = model::TestResult::failed_with_message(time_limit_message(limit_ms));
  std::string output = std::move(child->out);
  formatters::write_stderr_delimiter(output, desc.name);
  output += child->err;
  slot.send(model::CompletedTest{id, std::move(desc), std::move(result), exec_time, std::move(output)});
}

}  // namespace harness::execution
