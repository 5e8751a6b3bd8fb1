#include "harness/foreign_run/run_main.hpp"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "harness/cli/parse_opts.hpp"
#include "harness/cli/usage.hpp"
#include "harness/entry/test_main.hpp"
#include "harness/foreign_run/detect.hpp"
#include "harness/foreign_run/suite.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/system.hpp"

namespace harness::foreign_run {

namespace {

bool is_help(const std::string& arg) { return arg == "-h" || arg == "--help"; }

[[noreturn]] void stop(const std::string& message) {
  (void)platform::stderr_write_all("error: " + message + "\n");
  platform::exit_process(101);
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

  const auto framework = detect_framework(executable);
  if (!framework) stop(framework.error());
  auto reports = platform::TempDir::create("harness-run");
  if (!reports) stop("cannot create a directory for the test reports: " + reports.error().display());
  // Lives to the process's end: the tests' bodies read it.
  static ForeignSuite* const suite = new ForeignSuite{executable, *framework, {}, std::move(*reports)};
  auto listed = list_tests(executable, *framework, suite->reports);
  if (!listed) {
    suite->reports.remove();
    stop(listed.error());
  }
  suite->tests = std::move(*listed);
  entry::test_main_with_exit_callback(args, harness_tests(*suite), std::nullopt, [] { suite->reports.remove(); });
  suite->reports.remove();
}

}  // namespace

int run_main(int argc, char** argv) {
  return platform::run_main([&] { run(argc, argv); });
}

}  // namespace harness::foreign_run
