#include "harness/entry/test_main.hpp"
#include "harness/entry/process_args.hpp"

#include <mutex>
#include <variant>

#include "harness/cli/parse_opts.hpp"
#include "harness/console/list_console.hpp"
#include "harness/console/run_console.hpp"
#include "harness/entry/ci_markers.hpp"
#include "harness/entry/death_child.hpp"
#include "harness/entry/rounds.hpp"
#include "harness/execution/run_test.hpp"
#include "harness/platform/capture.hpp"
#include "harness/platform/fatal_report.hpp"
#include "harness/platform/fork_guard.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/process.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/system.hpp"
#include "harness/platform/thread.hpp"
#include "harness/support/debug_str.hpp"
#include "harness/support/utf8.hpp"

namespace harness::entry {

namespace {

[[noreturn]] void exit_with(int status, const std::function<void()>& on_exit) {
  on_exit();
  platform::exit_process(status);
}

// Rescues a test's captured output when a panic cannot unwind, then lets
// the previous hook report the panic. Lock order: stderr, stdout, sink.
void install_panic_hook() {
  platform::set_hook([previous = platform::take_hook()](const platform::PanicInfo& info) {
    if (!info.can_unwind) {
      // Held until the process aborts, so nothing follows the rescued output.
      platform::stderr_mutex().lock();
      platform::stdout_mutex().lock();
      if (const auto sink = platform::set_output_capture(nullptr)) {
        std::lock_guard lock(sink->mutex);
        (void)platform::stdout_write_all(sink->bytes);
      }
    }
    previous(info);
  });
}

// Threads started under a capturing thread write into the same capture.
void install_thread_start_hook() {
  platform::set_thread_start_hook([] {
    auto sink = platform::current_output_capture();
    return std::function<void()>([sink = std::move(sink)] { platform::set_output_capture(sink); });
  });
}

}  // namespace

std::vector<std::string> collect_args(int argc, char** argv) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    std::string arg(argv[i]);
    if (!support::is_valid_utf8(arg))
      platform::panic("command-line argument is not valid UTF-8: " + support::debug_str(support::from_utf8_lossy(arg)));
    args.push_back(std::move(arg));
  }
  return args;
}

std::vector<model::TestDescAndFn> owned_tests(StaticTests tests) {
  std::vector<model::TestDescAndFn> owned;
  owned.reserve(tests.size());
  for (const auto* test : tests) owned.push_back(make_owned_test(*test));
  return owned;
}

namespace {

void prepare_process(const std::vector<std::string>& args) {
  refuse_death_child();
  platform::secure_standard_io();
  platform::ignore_broken_pipe_signal();
  platform::install_terminate_handler();
  platform::install_stream_dispatch();
  if (!args.empty()) execution::set_program_path(args.front());
}

}  // namespace

namespace {

void require_static(const model::TestDescAndFn& test) {
  if (test.testfn.kind() != model::TestFn::Kind::StaticTest && test.testfn.kind() != model::TestFn::Kind::StaticBench)
    platform::panic("non-static tests passed to test::test_main_static");
}

}  // namespace

model::TestDescAndFn make_owned_test(const model::TestDescAndFn& test) {
  require_static(test);
  return model::TestDescAndFn{test.desc, test.testfn.clone_static()};
}

void test_main_with_exit_callback(const std::vector<std::string>& args, std::vector<model::TestDescAndFn> tests,
                                  std::optional<cli::HarnessOptions> options, const std::function<void()>& on_exit) {
  prepare_process(args);
  auto parsed = cli::parse_opts(args);
  if (std::holds_alternative<cli::HelpPrinted>(parsed)) return;
  if (auto* error = std::get_if<cli::OptionError>(&parsed)) {
    (void)platform::stderr_write_all("error: " + error->message + "\n");
    exit_with(101, on_exit);
  }
  cli::TestOpts& opts = std::get<cli::TestOpts>(parsed);
  if (options) opts.options = *options;

  auto marked = create_ci_markers(opts.ci);
  if (!marked) {
    (void)platform::stderr_write_all("error: cannot create " + marked.error().variable + " file `" +
                                     marked.error().path + "`: " + marked.error().error.debug() + "\n");
    exit_with(101, on_exit);
  }
  // Every end from here on is a normal one: the marker goes first.
  const std::function<void()> on_normal_exit = [&] {
    remove_premature_exit_marker(*marked);
    on_exit();
  };

  if (opts.list) {
    if (auto listed = console::list_tests_console(opts, std::move(tests)); !listed) {
      (void)platform::stderr_write_all("error: io error when listing tests: " + listed.error().debug() + "\n");
      exit_with(101, on_normal_exit);
    }
    remove_premature_exit_marker(*marked);
    return;
  }
  const bool machine_readable =
      opts.format == cli::OutputFormat::Json || opts.format == cli::OutputFormat::Junit;
  if (!opts.nocapture) {
    install_panic_hook();
    install_thread_start_hook();
    // Output of threads the harness does not know (a plain std::thread) must
    // not land between the report's lines.
    platform::set_uncaptured_stdout_to_stderr(machine_readable);
  }
  // A test that ends the process or crashes it is named on standard error.
  platform::install_fatal_reporting();
  // A test that forks gets a copy that leaves the harness with the body.
  platform::install_fork_guard();
  // A JSON or JUnit report on standard output stays parseable whatever a
  // test writes to descriptor 1; a report in a file needs no such care.
  const bool divert = machine_readable && platform::divert_raw_stdout_to_stderr();
  platform::set_run_active(true);
  auto verdict = run_rounds(opts, std::move(tests));
  platform::set_run_active(false);
  if (divert) platform::restore_raw_stdout();
  platform::set_uncaptured_stdout_to_stderr(false);
  // Back to the default hook, also discarding any a test body installed.
  (void)platform::take_hook();
  if (!verdict) {
    (void)platform::stderr_write_all("error: io error when listing tests: " + verdict.error().debug() + "\n");
    exit_with(101, on_normal_exit);
  }
  if (!*verdict) exit_with(101, on_normal_exit);
  on_normal_exit();
}

void test_main(const std::vector<std::string>& args, std::vector<model::TestDescAndFn> tests,
               std::optional<cli::HarnessOptions> options) {
  // A panic on this thread (a malformed environment value, say) is reported
  // and ends the process with 101, as for test_main_static.
  platform::run_main([&] { test_main_with_exit_callback(args, std::move(tests), options, [] {}); });
}

void test_main_static(int argc, char** argv, StaticTests tests) {
  platform::run_main([&] {
    auto args = collect_args(argc, argv);
    auto owned = owned_tests(tests);
    test_main(args, std::move(owned));
  });
}

void test_main_static_owned(int argc, char** argv, std::vector<model::TestDescAndFn> tests) {
  platform::run_main([&] {
    auto args = collect_args(argc, argv);
    for (const auto& test : tests) require_static(test);
    test_main(args, std::move(tests));
  });
}

}  // namespace harness::entry
