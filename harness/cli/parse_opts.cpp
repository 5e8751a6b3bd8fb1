// The two stages of option parsing, and the per-field readers of the second
// stage in the order they run: the first failing reader decides the outcome.
#include "harness/cli/parse_opts.hpp"

#include <array>
#include <string_view>

#include "harness/cli/ci_env.hpp"
#include "harness/cli/usage.hpp"
#include "harness/platform/env.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/support/numbers.hpp"

namespace harness::cli {
namespace {

template <class T>
using Read = std::expected<T, std::string>;

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// `kind` is "flag", "option" or "format".
std::string unstable_message(std::string_view name, std::string_view kind) {
  return "The \"" + std::string(name) + "\" " + std::string(kind) +
         " is only accepted on the nightly compiler with -Z unstable-options";
}

// Present and valid UTF-8, and not exactly "0".
bool env_flag_on(const char* name) {
  const auto value = platform::env_var(name);
  return value && *value != "0";
}

// The harness is built as a stable release: only this variable unlocks
// unstable options.
bool is_nightly() { return platform::env_var("ZIMBEL_BOOTSTRAP").has_value(); }

// "-Z" opens the gate only with the bootstrap variable set and exactly
// "unstable-options" as its value.
Read<bool> get_allow_unstable(const CommandLine& matches) {
  const auto value = matches.value("Z");
  if (!value) return false;
  if (!is_nightly()) return fail("the option `Z` is only accepted on the nightly compiler");
  if (*value != "unstable-options") return fail("Unrecognized option to `Z`");
  return true;
}

// Checked in this fixed order, whatever the order on the command line.
Read<void> check_unstable_flags(const CommandLine& matches, bool allow_unstable) {
  static constexpr std::array<std::string_view, 5> kFlags{
      "force-run-in-process", "exclude-should-panic", "fail-fast", "report-time", "ensure-time"};
  if (allow_unstable) return {};
  for (const std::string_view flag : kFlags) {
    if (matches.present(flag)) return fail(unstable_message(flag, "flag"));
  }
  return {};
}

std::optional<model::TestTimeOptions> get_time_options(const CommandLine& matches) {
  const bool report = matches.present("report-time");
  const bool ensure = matches.present("ensure-time");
  if (!report && !ensure) return std::nullopt;
  return model::TestTimeOptions::new_from_env(ensure);
}

// The variable counts only when the flag is absent and the gate is open.
Read<bool> get_shuffle(const CommandLine& matches, bool allow_unstable) {
  if (matches.present("shuffle")) {
    if (!allow_unstable) return fail(unstable_message("shuffle", "flag"));
    return true;
  }
  return allow_unstable && env_flag_on("VREK_TEST_SHUFFLE");
}

// A malformed variable panics rather than failing: it is not part of the
// command line the user is told to fix.
Read<std::optional<std::uint64_t>> get_shuffle_seed(const CommandLine& matches, bool allow_unstable) {
  if (const auto text = matches.value("shuffle-seed")) {
    if (!allow_unstable) return fail(unstable_message("shuffle-seed", "option"));
    const auto seed = support::parse_u64(*text);
    if (!seed)
      return fail("argument for --shuffle-seed must be a number (error: " + std::string(support::describe(seed.error())) +
                  ")");
    return *seed;
  }
  if (!allow_unstable) return std::nullopt;
  const auto variable = platform::env_var("VREK_TEST_SHUFFLE_SEED");
  if (!variable) return std::nullopt;
  const auto seed = support::parse_u64(*variable);
  if (!seed) platform::panic("VREK_TEST_SHUFFLE_SEED is `" + *variable + "`, should be a number.");
  return *seed;
}

Read<RunIgnored> get_run_ignored(const CommandLine& matches) {
  const bool include_ignored = matches.present("include-ignored");
  const bool ignored = matches.present("ignored");
  if (include_ignored && ignored) return fail("the options --include-ignored and --ignored are mutually exclusive");
  if (include_ignored) return RunIgnored::Yes;
  return ignored ? RunIgnored::Only : RunIgnored::No;
}

bool get_nocapture(const CommandLine& matches) {
  if (matches.present("no-capture") || matches.present("nocapture")) return true;
  return env_flag_on("VREK_TEST_NOCAPTURE");
}

// Zero has its own message, also when written "+00".
Read<std::optional<std::size_t>> get_test_threads(const CommandLine& matches) {
  const auto text = matches.value("test-threads");
  if (!text) return std::nullopt;
  const auto threads = support::parse_nonzero_u64(*text);
  if (threads) return static_cast<std::size_t>(*threads);
  if (threads.error() == support::ParseIntError::Zero) return fail("argument for --test-threads must not be 0");
  return fail("argument for --test-threads must be a number > 0 (error: " +
              std::string(support::describe(threads.error())) + ")");
}

Read<ColorConfig> get_color_config(const CommandLine& matches) {
  const auto text = matches.value("color");
  if (!text || *text == "auto") return ColorConfig::Auto;
  if (*text == "always") return ColorConfig::Always;
  if (*text == "never") return ColorConfig::Never;
  return fail("argument for --color must be auto, always, or never (was " + *text + ")");
}

// "--quiet" only changes the default; an explicit format wins over it.
Read<OutputFormat> get_format(const CommandLine& matches, bool quiet, bool allow_unstable) {
  const auto text = matches.value("format");
  if (!text) return quiet ? OutputFormat::Terse : OutputFormat::Pretty;
  if (*text == "pretty") return OutputFormat::Pretty;
  if (*text == "terse") return OutputFormat::Terse;
  if (*text == "json" || *text == "junit") {
    if (!allow_unstable) return fail(unstable_message(*text, "format"));
    return *text == "json" ? OutputFormat::Json : OutputFormat::Junit;
  }
  return fail("argument for --format must be pretty, terse, json or junit (was " + *text + ")");
}

}  // namespace

std::expected<TestOpts, std::string> parse_opts_impl(const CommandLine& matches) {
  const auto allow_unstable = get_allow_unstable(matches);
  if (!allow_unstable) return fail(allow_unstable.error());
  if (auto gate = check_unstable_flags(matches, *allow_unstable); !gate) return fail(gate.error());

  TestOpts opts;
  opts.force_run_in_process = matches.present("force-run-in-process");
  opts.exclude_should_panic = matches.present("exclude-should-panic");
  opts.fail_fast = matches.present("fail-fast");
  // May panic on a malformed threshold variable, before any later error.
  opts.time_options = get_time_options(matches);

  const auto shuffle = get_shuffle(matches, *allow_unstable);
  if (!shuffle) return fail(shuffle.error());
  opts.shuffle = *shuffle;
  const auto shuffle_seed = get_shuffle_seed(matches, *allow_unstable);
  if (!shuffle_seed) return fail(shuffle_seed.error());
  opts.shuffle_seed = *shuffle_seed;

  const bool quiet = matches.present("quiet");
  opts.filter_exact = matches.present("exact");
  opts.list = matches.present("list");
  opts.skip = matches.values("skip");
  opts.bench_benchmarks = matches.present("bench");
  opts.include_tests = !opts.bench_benchmarks || matches.present("test");
  // Taken as given, the empty path included.
  opts.logfile = matches.value("logfile");

  const auto run_ignored = get_run_ignored(matches);
  if (!run_ignored) return fail(run_ignored.error());
  opts.run_ignored = *run_ignored;
  opts.filters = matches.free();
  opts.nocapture = get_nocapture(matches);

  const auto test_threads = get_test_threads(matches);
  if (!test_threads) return fail(test_threads.error());
  opts.test_threads = *test_threads;
  const auto color = get_color_config(matches);
  if (!color) return fail(color.error());
  opts.color = *color;
  const auto format = get_format(matches, quiet, *allow_unstable);
  if (!format) return fail(format.error());
  opts.format = *format;

  opts.options.display_output = matches.present("show-output");
  // Read after every option error, so a bad command line is told first.
  opts.ci = read_ci_env();
  return opts;
}

ParseOutcome parse_opts(std::span<const std::string> args) {
  const std::string_view program_name = args.empty() ? std::string_view("...") : std::string_view(args.front());
  const auto rest = args.empty() ? args : args.subspan(1);

  auto matches = scan_command_line(parse_optgroups(), rest);
  if (!matches) return OptionError{std::move(matches).error()};

  if (matches->present("help")) {
    // The help path succeeds whatever happens to the text on its way out.
    static_cast<void>(usage(program_name, optgroups()));
    return HelpPrinted{};
  }

  auto opts = parse_opts_impl(*matches);
  if (!opts) return OptionError{std::move(opts).error()};
  if (opts->logfile) {
    // A warning that cannot be written is not worth failing over.
    static_cast<void>(platform::stderr_write_all("warning: `--logfile` is deprecated"));
  }
  return std::move(*opts);
}

}  // namespace harness::cli
