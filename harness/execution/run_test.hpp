// Running one test: ignored at once, a benchmark on the calling thread, or a
// test on a new worker thread named after it (in this process with its output
// captured, or in a child copy of the executable).
#pragma once

#include <optional>
#include <string>

#include "harness/cli/options.hpp"
#include "harness/execution/completion_slot.hpp"
#include "harness/execution/runnable.hpp"
#include "harness/execution/time_limit.hpp"
#include "harness/execution/worker_pool.hpp"
#include "harness/model/event.hpp"
#include "harness/platform/channel.hpp"
#include "harness/platform/thread.hpp"

namespace harness::execution {

enum class RunMode { InProcess, SpawnChild };

// The program a child test process runs: this process's argv[0].
void set_program_path(std::string path);
const std::string& program_path();

// Runs one test or benchmark. Exactly one CompletedTest for `id` reaches the
// sender, before this returns or later from the worker thread, whose handle
// is returned. With a pool, a test is queued for the pool's workers instead
// of getting a thread of its own, and no handle is returned. A test in this
// process with a time limit gets `watch`, made by the caller, which gives up
// on it; a child process is stopped at its limit by the worker.
std::optional<platform::JoinHandle> run_test(const cli::TestOpts& opts, bool force_ignore, model::TestId id,
                                             model::TestDescAndFn test, RunMode mode, CompletionSender sender,
                                             WorkerPool* pool = nullptr, std::shared_ptr<TestWatch> watch = nullptr);

// The worker's in-process path; the completion goes out through `slot`.
// In a forked copy of the process the body's end is the copy's end.
void run_test_in_process(model::TestId id, model::TestDesc desc, bool nocapture, bool report_time,
                         RunnableTest runnable, CompletionSlot& slot,
                         std::optional<model::TestTimeOptions> time_opts, TestWatch* watch = nullptr);

// The worker's child-process path; a child still running after `limit_ms`
// (0: no limit) is stopped and the test fails.
void spawn_test_subprocess(model::TestId id, model::TestDesc desc, bool nocapture, bool report_time,
                           CompletionSlot& slot, std::optional<model::TestTimeOptions> time_opts,
                           bool bench_benchmarks, std::uint64_t limit_ms = 0);

}  // namespace harness::execution
