// The option parser: both stages, every message, the environment variables
// it reads, and what it prints.
#include "harness/cli/parse_opts.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "harness/cli/usage.hpp"
#include "tests/unit/cli/test_support.hpp"

namespace harness::cli {
namespace {

using testing::EnvGuard;
using testing::FdCapture;

// The variables the parser may read, plus those a CI system sets. SetUp unsets every one, so each
// case starts from a clean environment.
constexpr const char* kVariables[] = {
    "ZIMBEL_BOOTSTRAP",       "VREK_TEST_NOCAPTURE",        "VREK_TEST_SHUFFLE",      "VREK_TEST_SHUFFLE_SEED",
    "VREK_TEST_TIME_UNIT",    "VREK_TEST_TIME_INTEGRATION", "VREK_TEST_TIME_DOCTEST",
    // A CI system running these tests sets its own.
    "TEST_TOTAL_SHARDS",      "TEST_SHARD_INDEX",           "TEST_SHARD_STATUS_FILE", "XML_OUTPUT_FILE",
    "TEST_PREMATURE_EXIT_FILE",
};

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;
// The bootstrap variable set to "1". The rows show that any value, even an empty one, opens the Z
// gate.
const Env kNightly{{"ZIMBEL_BOOTSTRAP", "1"}};

// One parser case: the arguments after the program name, the environment
// on top of a clean one, and either an error message or the changes the
// options make to a default record (the whole record is compared).
struct Case {
  // The arguments after the program name.
  std::vector<std::string> args;
  Env env;
  std::string error;
  // The default makes no changes, so a row with neither an error nor a lambda expects a default
  // record.
  std::function<void(TestOpts&)> expect = [](TestOpts&) {};
};

// env_ keeps the clean environment for the whole test. Each parse call adds the row's variables in
// a second guard that lasts only for that call.
class ParseOpts : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) env_.set(name, std::nullopt);
  }

  // Parses "runner" + args under env; standard error is captured so that
  // the deprecation warning does not leak into the test log.
  ParseOutcome parse(const std::vector<std::string>& args, const Env& env = {}, std::string* err = nullptr) {
    EnvGuard guard;
    for (const auto& [name, value] : env) guard.set(name, value);
    // "runner" stands in argv[0], so help output is compared against usage_text("runner", …).
    std::vector<std::string> argv{"runner"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Captures descriptor 2 until finish(), so the logfile warning can be returned through err and
    // does not reach the test log.
    FdCapture capture(2);
    ParseOutcome outcome = parse_opts(argv);
    const std::string written = capture.finish();
    if (err) *err = written;
    return outcome;
  }

  void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::string trace;
      for (const auto& arg : c.args) trace += "[" + arg + "] ";
      for (const auto& [name, value] : c.env) trace += name + "=" + value.value_or("<unset>") + " ";
      SCOPED_TRACE(trace);
      const ParseOutcome outcome = parse(c.args, c.env);
      // An error row must give an OptionError with exactly this message. continue skips the
      // comparison of the record.
      if (!c.error.empty()) {
        ASSERT_TRUE(std::holds_alternative<OptionError>(outcome));
        EXPECT_EQ(std::get<OptionError>(outcome).message, c.error);
        continue;
      }
      // An unexpected error is printed before the assertion below stops the row, so the log shows
      // why.
      if (const auto* error = std::get_if<OptionError>(&outcome)) ADD_FAILURE() << error->message;
      ASSERT_TRUE(std::holds_alternative<TestOpts>(outcome));
      // The expected record is built as a default, changed by the row and compared whole, so a
      // field set by mistake fails the row.
      TestOpts expected;
      c.expect(expected);
      EXPECT_EQ(std::get<TestOpts>(outcome), expected);
    }
  }

  EnvGuard env_;
};

TEST_F(ParseOpts, FirstStageScansArgumentsAndReportsMalformedOnes) {
  // "-hx" is a group: h is known, so only 'x' is named. For "--bogus=1", only the name before '='
  // is reported. In "-qZ", Z needs a value and none follows. "--logfile=" gives the empty string
  // as a real value. "-hh" counts h twice, and "-q --quiet" is one option under the long name
  // quiet. In the list/color row both are duplicated, but list is reported because it comes first
  // in the table.
  run_cases({
      {{}, {}, ""},
      // Free arguments may stand anywhere; "-" and "" are free arguments.
      {{"a", "--list", "-", "", "b"}, {}, "", [](TestOpts& o) { o.list = true; o.filters = {"a", "-", "", "b"}; }},
      {{"foo", "--", "--list", "bar"}, {}, "", [](TestOpts& o) { o.filters = {"foo", "--list", "bar"}; }},
      {{"--bogus", "-h"}, {}, "Unrecognized option: 'bogus'"},
      {{"-hx"}, {}, "Unrecognized option: 'x'"},
      {{"-\xC3\xA9"}, {}, "Unrecognized option: '\xC3\xA9'"},
      {{"--bogus=1"}, {}, "Unrecognized option: 'bogus'"},
      {{"--=1"}, {}, "Unrecognized option: ''"},
      // No abbreviations of long names.
      {{"--lis"}, {}, "Unrecognized option: 'lis'"},
      {{"--list=yes"}, {}, "Option 'list' does not take an argument"},
      {{"--list="}, {}, "Option 'list' does not take an argument"},
      {{"--h=1"}, {}, "Option 'h' does not take an argument"},
      {{"--color"}, {}, "Argument to option 'color' missing"},
      {{"-Z"}, {}, "Argument to option 'Z' missing"},
      {{"-qZ"}, {}, "Argument to option 'Z' missing"},
      // A value is the next argument whatever it looks like.
      {{"--logfile", "--list"}, {}, "", [](TestOpts& o) { o.logfile = "--list"; }},
      {{"--logfile", "--", "x"}, {}, "", [](TestOpts& o) { o.logfile = "--"; o.filters = {"x"}; }},
      {{"--logfile="}, {}, "", [](TestOpts& o) { o.logfile = ""; }},
      {{"--skip", "a", "--skip=b", "--skip", "-c"}, {}, "", [](TestOpts& o) { o.skip = {"a", "b", "-c"}; }},
      // Duplicates are checked after scanning, in table order, by long name.
      {{"-h", "-h"}, {}, "Option 'help' given more than once"},
      {{"-hh"}, {}, "Option 'help' given more than once"},
      {{"-q", "--quiet"}, {}, "Option 'quiet' given more than once"},
      {{"--exact", "--exact"}, {}, "Option 'exact' given more than once"},
      {{"--nocapture", "--nocapture"}, {}, "Option 'nocapture' given more than once"},
      {{"--color=never", "--list", "--list", "--color", "never"}, {}, "Option 'list' given more than once"},
      {{"-Zunstable-options", "--Z=unstable-options"}, kNightly, "Option 'Z' given more than once"},
      // Scanning failures win over duplicates; the leftmost failure wins.
      {{"-h", "-h", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"--list=1", "--bogus"}, {}, "Option 'list' does not take an argument"},
      // Flags may be grouped; "-q" and "-Z..." in one group.
      {{"-qZunstable-options", "--format=json"}, kNightly, "", [](TestOpts& o) { o.format = OutputFormat::Json; }},
  });
}

TEST_F(ParseOpts, UnstableGateNeedsBootstrapVariableAndExactValue) {
  // The change shared by every row that opens the gate and asks for JSON.
  const auto json = [](TestOpts& o) { o.format = OutputFormat::Json; };
  // Z is accepted in four spellings: joined, separate, long with '=', and long with a separate
  // value. "-Z --" takes "--" as Z's value, which is not unstable-options. "--Z=" gives an empty
  // value, which is refused too.
  run_cases({
      {{"-Zunstable-options", "--format=json"}, kNightly, "", json},
      {{"-Z", "unstable-options", "--format=json"}, kNightly, "", json},
      {{"--Z=unstable-options", "--format=json"}, kNightly, "", json},
      {{"--Z", "unstable-options", "--format=json"}, kNightly, "", json},
      // Present with any value, the empty one included.
      {{"-Zunstable-options", "--format=json"}, {{"ZIMBEL_BOOTSTRAP", ""}}, "", json},
      // Not valid UTF-8 counts as absent.
      {{"-Zunstable-options"}, {{"ZIMBEL_BOOTSTRAP", "\xFF"}}, "the option `Z` is only accepted on the nightly compiler"},
      {{"-Zunstable-options"}, {}, "the option `Z` is only accepted on the nightly compiler"},
      {{"-Z", "unstable-options"}, {}, "the option `Z` is only accepted on the nightly compiler"},
      {{"--Z=unstable-options"}, {}, "the option `Z` is only accepted on the nightly compiler"},
      {{"-Z", "other"}, kNightly, "Unrecognized option to `Z`"},
      {{"-Z", "--"}, kNightly, "Unrecognized option to `Z`"},
      // The gate is checked before anything else in the second stage.
      {{"-Z", "other", "--color=bad"}, kNightly, "Unrecognized option to `Z`"},
      {{"--Z="}, kNightly, "Unrecognized option to `Z`"},
  });
}

TEST_F(ParseOpts, UnstableFlagsAreRefusedInOrderWithoutTheGate) {
  // Builds the refusal message for a flag name; options and formats have their own wording below.
  const auto refused = [](const char* name) {
    return "The \"" + std::string(name) + "\" flag is only accepted on the nightly compiler with -Z unstable-options";
  };
  // The rows show the checks in a fixed order: force-run-in-process before ensure-time, fail-fast
  // before shuffle, shuffle before shuffle-seed, and shuffle-seed before the format check.
  run_cases({
      {{"--force-run-in-process"}, {}, refused("force-run-in-process")},
      {{"--exclude-should-panic"}, {}, refused("exclude-should-panic")},
      {{"--fail-fast"}, {}, refused("fail-fast")},
      {{"--report-time"}, {}, refused("report-time")},
      {{"--ensure-time"}, {}, refused("ensure-time")},
      {{"--shuffle"}, {}, refused("shuffle")},
      {{"--shuffle-seed", "1"}, {},
       "The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z unstable-options"},
      {{"--format=json"}, {}, "The \"json\" format is only accepted on the nightly compiler with -Z unstable-options"},
      {{"--format=junit"}, {}, "The \"junit\" format is only accepted on the nightly compiler with -Z unstable-options"},
      // The bootstrap variable alone opens nothing.
      {{"--fail-fast"}, kNightly, refused("fail-fast")},
      // Fixed order, whatever the order on the command line.
      {{"--ensure-time", "--force-run-in-process"}, {}, refused("force-run-in-process")},
      {{"--shuffle", "--fail-fast"}, {}, refused("fail-fast")},
      {{"--shuffle-seed=1", "--shuffle"}, {}, refused("shuffle")},
      {{"--format=json", "--shuffle-seed=1"}, {},
       "The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z unstable-options"},
      // With the gate, each sets its field.
      {{"-Zunstable-options", "--force-run-in-process", "--exclude-should-panic", "--fail-fast", "--format=junit"},
       kNightly, "",
       [](TestOpts& o) {
         // A chained assignment: all three fields become true.
         o.force_run_in_process = o.exclude_should_panic = o.fail_fast = true;
         o.format = OutputFormat::Junit;
       }},
  });
}

TEST_F(ParseOpts, SecondStageAssemblesTheRecord) {
  // --bench alone turns include_tests off; with --test as well, it stays on. --quiet means Terse
  // unless --format is also given. Format and colour names are case-sensitive. The rows give the
  // second-stage order: the ignored conflict first, then threads, then colour, then format.
  // --no-capture and --nocapture have different long names, so giving both is not a duplicate.
  run_cases({
      {{"--ignored", "--bench"}, {}, "",
       [](TestOpts& o) { o.run_ignored = RunIgnored::Only; o.bench_benchmarks = true; o.include_tests = false; }},
      {{"--bench", "--test"}, {}, "", [](TestOpts& o) { o.bench_benchmarks = true; }},
      {{"--test"}, {}, ""},
      {{"--include-ignored"}, {}, "", [](TestOpts& o) { o.run_ignored = RunIgnored::Yes; }},
      {{"--include-ignored", "--ignored"}, {}, "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--exact", "--show-output", "--list"}, {}, "",
       [](TestOpts& o) { o.filter_exact = o.options.display_output = o.list = true; }},
      {{"--quiet"}, {}, "", [](TestOpts& o) { o.format = OutputFormat::Terse; }},
      {{"--quiet", "--format=pretty"}, {}, ""},
      {{"--format", "terse"}, {}, "", [](TestOpts& o) { o.format = OutputFormat::Terse; }},
      {{"--format=Pretty"}, {}, "argument for --format must be pretty, terse, json or junit (was Pretty)"},
      {{"--format="}, {}, "argument for --format must be pretty, terse, json or junit (was )"},
      {{"--color=auto"}, {}, ""},
      {{"--color=always"}, {}, "", [](TestOpts& o) { o.color = ColorConfig::Always; }},
      {{"--color", "never"}, {}, "", [](TestOpts& o) { o.color = ColorConfig::Never; }},
      {{"--color=Always"}, {}, "argument for --color must be auto, always, or never (was Always)"},
      // Colour is validated before format, threads before colour.
      {{"--format=x", "--color=y"}, {}, "argument for --color must be auto, always, or never (was y)"},
      {{"--color=y", "--test-threads=0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads=0", "--include-ignored", "--ignored"}, {},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--no-capture"}, {}, "", [](TestOpts& o) { o.nocapture = true; }},
      {{"--nocapture"}, {}, "", [](TestOpts& o) { o.nocapture = true; }},
      {{"--no-capture", "--nocapture"}, {}, "", [](TestOpts& o) { o.nocapture = true; }},
      {{"--logfile", "out.txt", "--color=bad"}, {}, "argument for --color must be auto, always, or never (was bad)"},
  });
}

TEST_F(ParseOpts, NumbersAreReadWithFixedErrorTexts) {
  // Each error is this prefix, then the text of the integer parser's error and a closing
  // parenthesis.
  const std::string threads = "argument for --test-threads must be a number > 0 (error: ";
  const std::string seed = "argument for --shuffle-seed must be a number (error: ";
  const std::string empty = "cannot parse integer from empty string)";
  const std::string digit = "invalid digit found in string)";
  const std::string large = "number too large to fit in target type)";
  // These build the row's change for a given number, which keeps the rows short.
  const auto threads_are = [](std::size_t n) { return [n](TestOpts& o) { o.test_threads = n; }; };
  const auto seed_is = [](std::uint64_t n) { return [n](TestOpts& o) { o.shuffle_seed = n; }; };
  // A single leading '+' and leading zeros are accepted. No '-', spaces or second '+' are allowed.
  // 18446744073709551615, the largest std::uint64_t, is accepted, and one more is too large. Zero
  // is refused for threads only after parsing, so "+00" gets the "must not be 0" text; the seed
  // accepts 0. "0x10" is refused at the 'x'.
  run_cases({
      {{"--test-threads=4"}, {}, "", threads_are(4)},
      {{"--test-threads=+4"}, {}, "", threads_are(4)},
      {{"--test-threads", "007"}, {}, "", threads_are(7)},
      {{"--test-threads=18446744073709551615"}, {}, "", threads_are(18446744073709551615u)},
      {{"--test-threads=0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads=+00"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads="}, {}, threads + empty},
      {{"--test-threads=+"}, {}, threads + digit},
      {{"--test-threads=-"}, {}, threads + digit},
      {{"--test-threads", "-1"}, {}, threads + digit},
      {{"--test-threads= 4"}, {}, threads + digit},
      {{"--test-threads=4 "}, {}, threads + digit},
      {{"--test-threads=++4"}, {}, threads + digit},
      {{"--test-threads=18446744073709551616"}, {}, threads + large},
      {{"-Zunstable-options", "--shuffle-seed", "0"}, kNightly, "", seed_is(0)},
      {{"-Zunstable-options", "--shuffle-seed=+18446744073709551615"}, kNightly, "", seed_is(18446744073709551615u)},
      {{"-Zunstable-options", "--shuffle-seed="}, kNightly, seed + empty},
      {{"-Zunstable-options", "--shuffle-seed=0x10"}, kNightly, seed + digit},
      {{"-Zunstable-options", "--shuffle-seed=99999999999999999999"}, kNightly, seed + large},
  });
}

TEST_F(ParseOpts, EnvironmentVariablesApplyOnlyWhereTheOptionsAllow) {
  // Shuffle set together with the bootstrap variable, so only -Zunstable-options is still needed.
  const Env nightly_shuffle{{"ZIMBEL_BOOTSTRAP", "1"}, {"VREK_TEST_SHUFFLE", "yes"}};
  const Env nightly_seed{{"ZIMBEL_BOOTSTRAP", "1"}, {"VREK_TEST_SHUFFLE_SEED", "42"}};
  // VREK_TEST_NOCAPTURE turns capture off for any value but "0", even "" and "false".
  // VREK_TEST_SHUFFLE with "yes" sets shuffle, and with "0" does not.
  run_cases({
      {{}, {{"VREK_TEST_NOCAPTURE", ""}}, "", [](TestOpts& o) { o.nocapture = true; }},
      {{}, {{"VREK_TEST_NOCAPTURE", "false"}}, "", [](TestOpts& o) { o.nocapture = true; }},
      {{}, {{"VREK_TEST_NOCAPTURE", "0"}}, ""},
      {{}, {{"VREK_TEST_NOCAPTURE", "\xC3"}}, ""},
      {{"-Zunstable-options"}, nightly_shuffle, "", [](TestOpts& o) { o.shuffle = true; }},
      {{"-Zunstable-options"}, {{"ZIMBEL_BOOTSTRAP", "1"}, {"VREK_TEST_SHUFFLE", "0"}}, ""},
      // Without the gate the shuffle variables are not even read.
      {{}, nightly_shuffle, ""},
      {{}, {{"VREK_TEST_SHUFFLE_SEED", "not a number"}}, ""},
      {{"-Zunstable-options"}, nightly_seed, "", [](TestOpts& o) { o.shuffle_seed = 42; }},
      // The option wins, and the variable is not read (a bad one is harmless).
      {{"-Zunstable-options", "--shuffle-seed=7"},
       {{"ZIMBEL_BOOTSTRAP", "1"}, {"VREK_TEST_SHUFFLE_SEED", "bad"}},
       "",
       [](TestOpts& o) { o.shuffle_seed = 7; }},
      // Thresholds are read only for the time options.
      {{}, {{"VREK_TEST_TIME_UNIT", "garbage"}}, ""},
      {{"-Zunstable-options", "--report-time"}, {{"ZIMBEL_BOOTSTRAP", "1"}, {"VREK_TEST_TIME_UNIT", "500,2000"}}, "",
       [](TestOpts& o) {
         // expect runs after parse's guard is gone, so new_from_env here sees only the clean
         // environment. The row's "500,2000" is then set by hand as the 500 ms and 2000 ms pair.
         o.time_options = model::TestTimeOptions::new_from_env(false);
         o.time_options->unit_threshold = {std::chrono::milliseconds(500), std::chrono::milliseconds(2000)};
       }},
      {{"-Zunstable-options", "--ensure-time"}, kNightly, "",
       [](TestOpts& o) {
         // --ensure-time sets the first field to true. With no threshold variables set, all three
         // thresholds are the model defaults.
         o.time_options = model::TestTimeOptions{true, model::kUnitThreshold, model::kIntegrationThreshold,
                                                 model::kDoctestThreshold};
       }},
  });
}

// These inputs panic rather than return an OptionError, so panic_message is used in place of
// run_cases.
TEST_F(ParseOpts, MalformedVariablesPanicWithTheirMessages) {
  struct PanicCase {
    std::vector<std::string> args;
    Env env;
    std::string message;
  };
  // A seed variable that is not a number, even an empty one, panics once the gate is open. A
  // threshold needs two comma-separated numbers, the first no larger than the second. The last row
  // panics on the thresholds even though the bad colour would otherwise have made an OptionError.
  const PanicCase cases[] = {
      {{"-Zunstable-options"},
       {{"ZIMBEL_BOOTSTRAP", "1"}, {"VREK_TEST_SHUFFLE_SEED", "12ab"}},
       "VREK_TEST_SHUFFLE_SEED is `12ab`, should be a number."},
      {{"-Zunstable-options"},
       {{"ZIMBEL_BOOTSTRAP", "1"}, {"VREK_TEST_SHUFFLE_SEED", ""}},
       "VREK_TEST_SHUFFLE_SEED is ``, should be a number."},
      {{"-Zunstable-options", "--report-time"},
       {{"ZIMBEL_BOOTSTRAP", "1"}, {"VREK_TEST_TIME_UNIT", "500"}},
       "Duration variable VREK_TEST_TIME_UNIT expected to have 2 numbers separated by comma, but got 500"},
      // The thresholds are read before later steps could fail.
      {{"-Zunstable-options", "--ensure-time", "--color=bad"},
       {{"ZIMBEL_BOOTSTRAP", "1"}, {"VREK_TEST_TIME_DOCTEST", "2000,500"}},
       "Test execution warn time should be less or equal to the critical time"},
  };
  for (const PanicCase& c : cases) {
    SCOPED_TRACE(c.message);
    // The outcome is discarded; only the panic text matters.
    const auto message = testing::panic_message([&] { parse(c.args, c.env); });
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(ParseOpts, HelpIsPrintedBeforeTheSecondStageRuns) {
  // -h in any spelling, even inside a group, ends parsing with HelpPrinted. This holds even when
  // the other arguments would fail the second stage, or the Z check.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"--help"}, {"--h"}, {"-qh"}, {"--color=bad", "--format=xml", "-h"},
        {"--include-ignored", "--ignored", "--help", "-Zx"}}) {
    SCOPED_TRACE(args.front());
    // Descriptor 1 is captured here, while parse captures descriptor 2 separately.
    FdCapture out(1);
    const ParseOutcome outcome = parse(args);
    EXPECT_TRUE(std::holds_alternative<HelpPrinted>(outcome));
    // The help text is written to standard output and matches the usage built from the same option
    // groups.
    EXPECT_EQ(out.finish(), usage_text("runner", optgroups()));
  }
}

TEST_F(ParseOpts, LogfileWarningIsWrittenOnlyOnSuccess) {
  std::string err;
  const ParseOutcome ok = parse({"--logfile", "out.txt"}, {}, &err);
  ASSERT_TRUE(std::holds_alternative<TestOpts>(ok));
  EXPECT_EQ(std::get<TestOpts>(ok).logfile, "out.txt");
  // The warning goes to standard error, with no trailing newline.
  EXPECT_EQ(err, "warning: `--logfile` is deprecated");

  // The colour check fails after the log file is read, and no warning is written.
  EXPECT_TRUE(std::holds_alternative<OptionError>(parse({"--logfile", "out.txt", "--color=bad"}, {}, &err)));
  EXPECT_EQ(err, "");
  EXPECT_TRUE(std::holds_alternative<TestOpts>(parse({"--list"}, {}, &err)));
  EXPECT_EQ(err, "");
}

TEST_F(ParseOpts, EmptyArgumentVectorGivesDefaults) {
  // Calls parse_opts directly with an empty span, so there is not even a program name. It still
  // gives the default record.
  const ParseOutcome outcome = parse_opts(std::span<const std::string>());
  ASSERT_TRUE(std::holds_alternative<TestOpts>(outcome));
  EXPECT_EQ(std::get<TestOpts>(outcome), TestOpts{});
}

}  // namespace
}  // namespace harness::cli
