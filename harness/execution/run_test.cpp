#include "harness/execution/run_test.hpp"

#include <cxxabi.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "harness/bench/benchmark.hpp"
#include "harness/formatters/output_formatter.hpp"
#include "harness/platform/capture.hpp"
#include "harness/platform/fatal_report.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/process.hpp"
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

// Everything one worker needs, run exactly once by whichever thread takes it.
struct WorkerTask {
  model::TestId id;
  model::TestDesc desc;
  RunnableTest runnable;
  CompletionSender sender;
  std::optional<model::TestTimeOptions> time_opts;
  RunMode mode;
  bool nocapture;
  bool bench_benchmarks;

  void run() && {
    const bool report_time = time_opts.has_value();
    // Every test sends exactly one completion, or the run loop waits for
    // ever: when the harness's own work for it fails (out of memory, say),
    // these copies report the failure instead.
    CompletionSender fallback_sender = sender;
    model::TestDesc fallback_desc = desc;
    try {
      if (mode == RunMode::InProcess) {
        run_test_in_process(id, std::move(desc), nocapture, report_time, std::move(runnable), std::move(sender),
                            std::move(time_opts));
      } else {
        spawn_test_subprocess(id, std::move(desc), nocapture, report_time, std::move(sender),
                              std::move(time_opts), bench_benchmarks);
      }
    } catch (abi::__forced_unwind&) {
      throw;  // thread cancellation must finish unwinding
    } catch (...) {
      const support::PanicPayload payload = platform::current_exception_payload();
      std::string why = "the harness could not finish running this test: " +
                        (payload.is_text() ? payload.text() : "exception of type " + payload.type_name());
      fallback_sender.send(model::CompletedTest{id, std::move(fallback_desc),
                                                model::TestResult::failed_with_message(std::move(why)),
                                                std::nullopt, {}});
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
                                             WorkerPool* pool) {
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

  std::string thread_name(test.desc.name.as_slice());
  if (pool != nullptr) {
    pool->submit(std::move(thread_name),
                 [task = WorkerTask{id, std::move(test.desc), std::move(runnable_test), std::move(sender),
                                    opts.time_options, mode, opts.nocapture, opts.bench_benchmarks}]() mutable {
                   std::move(task).run();
                 });
    return std::nullopt;
  }
  auto slot = std::make_shared<TaskSlot>();
  slot->task.emplace(WorkerTask{id, std::move(test.desc), std::move(runnable_test), std::move(sender),
                                opts.time_options, mode, opts.nocapture, opts.bench_benchmarks});
  auto handle = platform::spawn_named(std::move(thread_name), [slot] {
    if (auto task = slot->take()) std::move(*task).run();
  });
  if (handle) return std::move(*handle);
  if (handle.error().kind == support::IoErrorKind::WouldBlock) {
    // Out of threads: run the test here instead.
    if (auto task = slot->take()) std::move(*task).run();
    return std::nullopt;
  }
  platform::panic("failed to spawn thread to run test: " + handle.error().display());
}

void run_test_in_process(model::TestId id, model::TestDesc desc, bool nocapture, bool report_time,
                         RunnableTest runnable, CompletionSender sender,
                         std::optional<model::TestTimeOptions> time_opts) {
  auto sink = std::make_shared<platform::CaptureSink>();
  if (!nocapture) platform::set_output_capture(sink);
  const auto start = start_clock(report_time);
  std::optional<support::PanicPayload> failure;
  std::optional<support::PanicPayload> panic;
  {
    // Named if the test crashes the process or ends it.
    const platform::RunningTestMark mark(desc.name.as_slice());
    const platform::CurrentTestScope current(desc.name.as_slice());
    platform::ensure_alt_signal_stack();
    panic = platform::catch_panic([&] {
      if (auto outcome = runnable.run(); !outcome) failure = support::PanicPayload::text(std::move(outcome).error());
    });
  }
  if (panic) failure = std::move(panic);
  const auto exec_time = elapsed_since(start);
  platform::set_output_capture(nullptr);
  // A test may have replaced the streams (sync_with_stdio(false), rdbuf).
  platform::repair_stream_dispatch();

  std::string captured = sink->close();
  {
    std::lock_guard lock(sink->mutex);
    if (!failure && sink->thread_panic) failure = support::PanicPayload::text(std::move(*sink->thread_panic));
  }
  auto result = model::calc_result(desc, failure, time_opts, exec_time);
  if (auto reason = platform::take_skip(); reason && !failure) result = model::TestResult::skipped(std::move(*reason));
  // After an early stop nobody receives any more; the completion is dropped.
  sender.send(model::CompletedTest{id, std::move(desc), std::move(result), exec_time, std::move(captured)});
}

void spawn_test_subprocess(model::TestId id, model::TestDesc desc, bool nocapture, bool report_time,
                           CompletionSender sender, std::optional<model::TestTimeOptions> time_opts,
                           bool bench_benchmarks) {
  const std::string& program = program_path();
  std::vector<std::pair<std::string, std::string>> env{{"__VREK_TEST_INVOKE", std::string(desc.name.as_slice())}};
  if (bench_benchmarks) env.emplace_back("__VREK_TEST_BENCH_BENCHMARKS", "1");

  const auto start = start_clock(report_time);
  // Named if the run is stopped (SIGTERM) while the child runs.
  std::optional<platform::RunningTestMark> mark(std::in_place, desc.name.as_slice());
  auto child = platform::run_child(program, env, !nocapture);
  mark.reset();
  if (!child && child.error().kind == support::IoErrorKind::OutOfMemory) {
    std::string why = "failed to collect the output of the child process: " + child.error().display();
    sender.send(model::CompletedTest{id, std::move(desc), model::TestResult::failed_with_message(std::move(why)),
                                     std::nullopt, {}});
    return;
  }
  if (!child) {
    std::string output = "Failed to spawn " + program + " as child for test: " + child.error().debug();
    sender.send(model::CompletedTest{id, std::move(desc), model::TestResult::failed(), std::nullopt, std::move(output)});
    return;
  }
  const auto exec_time = elapsed_since(start);
  auto result = model::get_result_from_exit_code(desc, child->wait_status, time_opts, exec_time);
  if (result.kind == model::TestResult::Kind::Ignored) result.message = model::take_skip_reason(child->err);
  std::string output = std::move(child->out);
  formatters::write_stderr_delimiter(output, desc.name);
  output += child->err;
  sender.send(model::CompletedTest{id, std::move(desc), std::move(result), exec_time, std::move(output)});
}

}  // namespace harness::execution
