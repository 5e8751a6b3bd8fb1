// The child side of running tests in child processes: a process started with
// __VREK_TEST_INVOKE runs that one test and reports through its end: exit 50
// when the test passed, 51 when it skipped itself, abort when it failed.
#include <cxxabi.h>

#include <cstdlib>
#include <mutex>

#include "harness/bench/benchmark.hpp"
#include "harness/entry/process_args.hpp"
#include "harness/entry/test_main.hpp"
#include "harness/execution/runnable.hpp"
#include "harness/platform/capture.hpp"
#include "harness/platform/env.hpp"
#include "harness/platform/fatal_report.hpp"
#include "harness/platform/fork_guard.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/test_thread.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/system.hpp"

namespace harness::entry {

namespace {

// Judges the test's end and ends the process accordingly.
[[noreturn]] void finish_child(const model::TestDesc& desc, const std::optional<support::PanicPayload>& panic) {
  // A copy the test forked reports its own body's end, not the test's.
  if (platform::in_forked_child()) platform::end_forked_child(panic.has_value());
  const auto result = model::calc_result(desc, panic, std::nullopt, std::nullopt);
  // The parent cannot receive a message; it reads the child's stderr.
  if (result.kind == model::TestResult::Kind::FailedWithMessage) platform::write_stderr(result.message + "\n");
  if (result.kind == model::TestResult::Kind::Ok) platform::exit_process(model::kTestResultExitCode);
  platform::abort_process();
}

const model::TestDescAndFn& find_test(StaticTests tests, std::string_view name) {
  for (const auto* test : tests)
    if (test->desc.name.as_slice() == name) return *test;
  platform::panic("couldn't find a test with the provided name '" + std::string(name) + "'");
}

[[noreturn]] HARNESS_CATCHES_THREAD_END void run_in_child(StaticTests tests, const std::string& name) {
  const model::TestDescAndFn& test = find_test(tests, name);
  const bool bench_benchmarks = platform::env_var("__VREK_TEST_BENCH_BENCHMARKS") == "1";
  const model::TestDesc desc = test.desc;
  // The test may end this process without warning: every byte goes out at once.
  platform::set_stdout_line_buffering(false);
  // Any panic, on any thread, ends the test: report it, then judge it.
  platform::set_panic_aborts(true);
  platform::set_hook([desc, previous = platform::take_hook()](const platform::PanicInfo& info) {
    previous(info);
    finish_child(desc, info.payload);
  });

  // exit() or quick_exit() while the test runs fails it, whatever the
  // status (50 would otherwise pass it).
  platform::install_exit_reporting();
  platform::install_fork_guard();
  platform::set_run_active(true);
  const platform::RunningTestMark mark(desc.name.as_slice());

  model::TestFn fn = test.testfn.clone_static();
  if (fn.is_bench() && bench_benchmarks) {
    auto [sender, receiver] = platform::channel<model::CompletedTest>();
    execution::RunnableBench bench(std::move(fn));
    auto body = std::move(bench).into_body();
    bench::benchmark(0, desc, std::move(sender), true, body);
    const auto completed = receiver.recv();
    if (completed && completed->result.kind == model::TestResult::Kind::Bench)
      platform::exit_process(model::kTestResultExitCode);
    platform::abort_process();
  }
  if (fn.is_bench()) fn = std::move(fn).into_bench_as_test();
  execution::RunnableTest runnable(std::move(fn));
  const platform::CurrentTestScope current(desc.name.as_slice());
  std::optional<support::PanicPayload> failure;
  std::optional<support::PanicPayload> panic;
  try {
    panic = platform::catch_panic([&] {
      if (auto outcome = runnable.run(); !outcome) failure = support::PanicPayload::text(std::move(outcome).error());
    });
  } catch (abi::__forced_unwind&) {
    if (platform::in_forked_child()) throw;
    // The process ends here, so the unwinding need not finish.
    platform::write_stderr("the test's thread ended without a result\n");
    platform::abort_process();
  }
  if (auto reason = platform::take_skip(); reason && !panic && !failure) {
    platform::write_stderr(std::string(model::kSkipMarker) + *reason + "\n");
    platform::exit_process(model::kTestSkippedExitCode);
  }
  finish_child(desc, panic ? panic : failure);
}

}  // namespace

void test_main_static_abort(int argc, char** argv, StaticTests tests) {
  platform::run_main([&] {
    if (auto name = platform::env_var("__VREK_TEST_INVOKE")) {
      // Tests that start this program themselves must not recurse.
      ::unsetenv("__VREK_TEST_INVOKE");
      platform::die_with_parent();
      platform::install_terminate_handler();
      platform::install_stream_dispatch();
      run_in_child(tests, *name);
    }
    const auto args = collect_args(argc, argv);
    test_main(args, owned_tests(tests), cli::HarnessOptions{false, true});
  });
}

}  // namespace harness::entry
