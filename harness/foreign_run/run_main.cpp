#include "harness/foreign_run/run_main.hpp"

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "harness/cli/command_line.hpp"
#include "harness/cli/parse_opts.hpp"
#include "harness/cli/usage.hpp"
#include "harness/entry/test_main.hpp"
#include "harness/foreign_run/batches.hpp"
#include "harness/foreign_run/detect.hpp"
#include "harness/foreign_run/suite.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/signal_mask.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/env.hpp"
#include "harness/platform/system.hpp"
#include "harness/selection/concurrency.hpp"
#include "harness/selection/filter.hpp"
#include "harness/selection/shuffle.hpp"
#include "harness/support/numbers.hpp"

namespace harness::foreign_run {

namespace {

bool is_help(const std::string& arg) { return arg == "-h" || arg == "--help"; }

[[noreturn]] void stop(const std::string& message) {
  (void)platform::stderr_write_all("error: " + message + "\n");
  platform::exit_process(101);
}

// Most tests per child: each crash makes the rest of its batch run again.
constexpr std::size_t kMaxBatch = 1000;

// HARNESS_RUN_BATCH: the most tests one child runs (1: one child per test).
std::optional<std::size_t> batch_limit() {
  const auto value = platform::env_var("HARNESS_RUN_BATCH");
  if (!value || value->empty()) return std::nullopt;
  const auto limit = support::parse_nonzero_u64(*value);
  if (!limit) stop("HARNESS_RUN_BATCH is `" + *value + "`, should be a positive number of tests.");
  return static_cast<std::size_t>(*limit);
}

// The run's options; nothing when the command line is wrong (the run
// reports that).
std::optional<cli::TestOpts> read_opts(const std::vector<std::string>& args) {
  const auto scanned =
      cli::scan_command_line(cli::parse_optgroups(), std::span<const std::string>(args).subspan(1));
  if (!scanned) return std::nullopt;
  auto opts = cli::parse_opts_impl(*scanned);
  if (!opts) return std::nullopt;
  return std::move(*opts);
}

// Reads the run's time limit into the suite, and sets up batches for the
// run the command line asks for: the tests it
// selects, in the order it runs them. Nothing when the command line is
// wrong, when the output of passing tests is shown
// or not captured, or when a time limit applies (a batch would run under
// one test's limit).
std::unique_ptr<Batches> plan_batches(const std::optional<cli::TestOpts>& opts, ForeignSuite& suite,
                                      const std::vector<model::TestDescAndFn>& tests) {
  const auto limit = batch_limit();
  if (!opts) return nullptr;
  suite.limit_ms = opts->ci.default_timeout_ms;
  if (opts->list || opts->nocapture || opts->options.display_output || opts->ci.default_timeout_ms != 0 ||
      !opts->include_tests)
    return nullptr;
  std::vector<model::TestDescAndFn> copies;
  copies.reserve(tests.size());
  for (const auto& test : tests) copies.push_back(entry::make_owned_test(test));
  auto filtered = selection::make_filtered_tests(*opts, std::move(copies));
  if (const auto seed = selection::get_shuffle_seed(*opts)) selection::shuffle_tests(*seed, filtered.tests);
  std::unordered_map<std::string_view, std::size_t> index_of;
  for (std::size_t i = suite.tests.size(); i-- > 0;) index_of[suite.tests[i].name] = i;
  std::vector<std::size_t> plan;
  for (const auto& record : filtered.tests.records) {
    if (record.desc.ignore) continue;
    if (const auto found = index_of.find(record.desc.name.as_slice()); found != index_of.end())
      plan.push_back(found->second);
  }
  const std::size_t lanes = opts->test_threads.value_or(selection::get_concurrency());
  const std::size_t even_share = (plan.size() + lanes - 1) / std::max<std::size_t>(lanes, 1);
  const std::size_t max_batch = limit.value_or(std::clamp<std::size_t>(even_share, 1, kMaxBatch));
  if (max_batch <= 1) return nullptr;
  return std::make_unique<Batches>(suite, plan, max_batch);
}

void run(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "harness-run";
  if (argc < 2 || is_help(argv[1])) {
    if (argc >= 2) {
      (void)cli::usage(self + " EXECUTABLE", cli::optgroups());
      return;
    }
    stop("no test executable given\n" + cli::usage_brief(self + " EXECUTABLE"));
  }
  const std::string executable = argv[1];
  // The usage line names the executable: `harness-run ./tests [OPTIONS]`.
  std::vector<std::string> args{self + " " + executable};
  for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
  if (std::ranges::any_of(args.begin() + 1, args.end(), is_help) &&
      std::holds_alternative<cli::HelpPrinted>(cli::parse_opts(args)))
    return;

  // The tests' bodies only wait for children: persistent workers serve
  // them best, unless asked otherwise.
  if (!platform::env_var("HARNESS_REUSE_THREADS")) ::setenv("HARNESS_REUSE_THREADS", "1", 1);
  // Nor do they touch signals: a test's crash happens in its child.
  platform::trust_test_signal_state();
  const auto framework = detect_framework(executable);
  if (!framework) stop(framework.error());
  auto reports = platform::TempDir::create("harness-run");
  if (!reports) stop("cannot create a directory for the test reports: " + reports.error().display());
  // Lives to the process's end: the tests' bodies read it.
  static ForeignSuite* const suite = new ForeignSuite{executable, *framework, {}, std::move(*reports)};
  const std::optional<cli::TestOpts> opts = read_opts(args);
  // Only the JSON listing shows where each test is defined.
  const bool places = !opts || (opts->list && opts->format == cli::OutputFormat::Json);
  auto listed = list_tests(executable, *framework, suite->reports, places);
  if (!listed) {
    suite->reports.remove();
    stop(listed.error());
  }
  suite->tests = std::move(*listed);
  auto tests = harness_tests(*suite);
  // Lives to the process's end, like the suite.
  suite->batches = plan_batches(opts, *suite, tests).release();
  entry::test_main_with_exit_callback(args, std::move(tests), std::nullopt, [] { suite->reports.remove(); });
  suite->reports.remove();
}

}  // namespace

int run_main(int argc, char** argv) {
  return platform::run_main([&] { run(argc, argv); });
}

}  // namespace harness::foreign_run
