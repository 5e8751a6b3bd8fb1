// End-to-end tests: the real runner and fixture suites, compared byte for
// byte (after normalising times and line numbers) with approved outputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include "e2e_driver.hpp"

namespace {

using e2e::Invocation;
using e2e::Outcome;

// Only the first entry is read, through unstable(); other tests pass the same variable directly.
const char* const kUnstable[] = {"ZIMBEL_BOOTSTRAP=1"};

Invocation runner(std::vector<std::string> args, std::vector<std::string> env = {}) {
  return Invocation{E2E_RUNNER_DIR, "runner", std::move(args), std::move(env)};
}

// Fixture executables are named "fixture_<name>", e.g. fixture("basic", ...) runs ./fixture_basic
// from the fixture directory.
Invocation fixture(const std::string& name, std::vector<std::string> args, std::vector<std::string> env = {}) {
  return Invocation{E2E_FIXTURE_DIR, "fixture_" + name, std::move(args), std::move(env)};
}

// A scenario whose standard output and error are kept in golden/<golden>.out
// and .err (an absent .err file means nothing on standard error).
struct GoldenCase {
  // Base name of the golden files. Several cases share one, so a single approved output must hold
  // for all of them.
  std::string golden;
  Invocation invocation;
  // Expected status as run reports it, so a signal death is written as 128 plus the signal number,
  // as unwind_abort does with 128 + 6.
  int status;
  bool completion_order = false;  // results arrive in completion order: compare sorted lines
};

// Keeps test names short: gtest would otherwise print the bytes of the case.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.golden; }

// Runs the case and compares its normalised output with golden files; a wrong status is reported,
// but the comparison still runs.
void check_golden(const GoldenCase& c) {
  const Outcome outcome = e2e::run(c.invocation);
  // A timed-out run holds only partial output, so the test stops here instead of comparing it.
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  std::string out = e2e::normalise(outcome.out);
  std::string err = e2e::normalise(outcome.err);
  // Completion-order cases reuse the .out file of a serial case and compare only standard output,
  // as sorted lines. The golden file is read directly, so these cases never write, approve or
  // leave a .received file.
  if (c.completion_order) {
    const std::string expected = e2e::normalise(e2e::read_file(std::string(E2E_GOLDEN_DIR) + "/" + c.golden + ".out"));
    EXPECT_EQ(e2e::sorted_lines(out), e2e::sorted_lines(expected));
    return;
  }
  const std::string err_path = std::string(E2E_GOLDEN_DIR) + "/" + c.golden + ".err";
  std::FILE* probe = std::fopen(err_path.c_str(), "r");
  if (probe != nullptr) std::fclose(probe);
  // Standard error is compared when there is some or when a .err golden file exists; with neither,
  // no file is needed. When the file exists and stderr is empty, the comparison still runs against
  // it.
  if (!err.empty() || probe != nullptr) {
    const std::string message = e2e::compare_with_golden(c.golden + ".err", err);
    EXPECT_TRUE(message.empty()) << message << "\n" << err;
  }
  const std::string message = e2e::compare_with_golden(c.golden + ".out", out);
  EXPECT_TRUE(message.empty()) << message << "\n" << out;
}

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesApprovedOutput) { check_golden(GetParam()); }

// Puts the unstable variable first, e.g. unstable({"TERM=xterm"}) gives {"ZIMBEL_BOOTSTRAP=1",
// "TERM=xterm"}.
std::vector<std::string> unstable(std::vector<std::string> env = {}) {
  env.insert(env.begin(), kUnstable[0]);
  return env;
}

// Repeated golden names check that different invocations print the same text: help with extra bad
// values, two thread counts (the second compared as sorted lines), and three ways of running the
// duplicates fixture.
const GoldenCase kGoldenCases[] = {
    {"runner_no_args", runner({}), 0},
    {"runner_help", runner({"-h"}), 0},
    // Help wins over values only the second stage would reject.
    {"runner_help", runner({"--format", "bogus", "--help", "--color=x"}), 0},
    {"runner_list", runner({"--list"}), 0},
    {"basic_serial", fixture("basic", {"--test-threads", "1"}), 101},
    {"basic_serial", fixture("basic", {"--test-threads", "4"}), 101, true},
    {"basic_show_output", fixture("basic", {"--test-threads", "1", "--show-output", "alpha::p"}), 101},
    {"basic_filters", fixture("basic", {"--test-threads=1", "gamma", "delta", "--skip", "mismatch"}), 101},
    {"basic_exact", fixture("basic", {"--test-threads=1", "--exact", "alpha::passes", "gamma"}), 0},
    {"basic_ignored_only", fixture("basic", {"--test-threads=1", "--ignored"}), 0},
    {"basic_include_ignored", fixture("basic", {"--test-threads=1", "--include-ignored", "delta"}), 0},
    {"basic_bench_only", fixture("basic", {"--test-threads=1", "--bench"}), 101},
    {"basic_list", fixture("basic", {"--list"}), 0},
    {"basic_list_filtered", fixture("basic", {"--list", "zeta", "--bench"}), 0},
    {"basic_exclude_should_panic",
     fixture("basic", {"--test-threads=1", "-Zunstable-options", "--exclude-should-panic", "gamma"}, unstable()), 0},
    {"basic_nocapture", fixture("basic", {"--test-threads=1", "--nocapture", "epsilon::prints"}), 101},
    {"basic_colour", fixture("basic", {"--test-threads=1", "--color=always"}, {"TERM=xterm-256color"}), 101},
    {"basic_colour_critical_times",
     fixture("basic", {"--test-threads=1", "--color=always", "-Zunstable-options", "--report-time", "gamma"},
             unstable({"TERM=xterm", "VREK_TEST_TIME_UNIT=0,0"})),
     101},
    {"basic_colour_warn_times",
     fixture("basic", {"--test-threads=1", "--color=always", "-Zunstable-options", "--report-time", "gamma"},
             unstable({"TERM=xterm", "VREK_TEST_TIME_UNIT=0,100000"})),
     101},
    {"basic_times_without_colour",
     fixture("basic", {"--test-threads=1", "-Zunstable-options", "--report-time", "gamma"},
             unstable({"VREK_TEST_TIME_UNIT=0,0"})),
     101},
    {"basic_terse", fixture("basic", {"--test-threads=1", "-q"}), 101},
    {"basic_json", fixture("basic", {"--test-threads=1", "-Zunstable-options", "--format=json"}, unstable()), 101},
    {"basic_junit", fixture("basic", {"--test-threads=1", "-Zunstable-options", "--format=junit"}, unstable()), 101},
    {"basic_list_terse", fixture("basic", {"--list", "-q", "zeta"}), 0},
    {"basic_list_json", fixture("basic", {"--list", "-Zunstable-options", "--format=json", "a::"}, unstable()), 0},
    {"basic_list_junit", fixture("basic", {"--list", "-Zunstable-options", "--format=junit", "a::"}, unstable()), 0},
    {"runner_shuffle", runner({"-Zunstable-options", "--shuffle-seed", "42"}, unstable()), 0},
    {"unwind_abort", fixture("unwind", {"--test-threads=1"}), 128 + 6},
    {"dynamic_serial", fixture("dynamic", {"--test-threads", "1"}), 101},
    {"dynamic_static_entry", fixture("dynamic", {}, {"FIXTURE_STATIC_ENTRY=1"}), 101},
    {"child_serial", fixture("child", {"--test-threads", "1"}), 101},
    {"child_serial", fixture("child", {"--test-threads", "3"}), 101, true},
    {"child_nocapture", fixture("child", {"--test-threads", "1", "--no-capture", "child::passes"}), 0},
    {"child_in_process", fixture("child", {"--test-threads=1", "-Z", "unstable-options", "--force-run-in-process",
                                           "child::should_panic", "child::passes"},
                                 unstable()),
     101},
    {"failfast_parallel",
     fixture("failfast", {"--test-threads", "2", "-Zunstable-options", "--fail-fast"}, unstable()), 101},
    {"failfast_serial", fixture("failfast", {"--test-threads", "1", "-Zunstable-options", "--fail-fast", "b::", "c::"},
                                unstable()),
     101},
    // Checks: decomposed values, mixed signs, commas, tolerances, printing,
    // notes, messages, exception checks, a library's own check macro,
    // sections named at run time and the end-of-test list of failures.
    {"checks_serial", fixture("checks", {"--test-threads", "1"}), 101},
    {"checks_serial", fixture("checks", {"--test-threads", "4"}), 101, true},
    // Fixtures, nested sections, tables of cases and type lists, several
    // registrations on one line, outcome bodies and escaped exceptions.
    {"structure_serial", fixture("structure", {"--test-threads", "1"}), 101},
    {"structure_serial", fixture("structure", {"--test-threads", "4"}), 101, true},
    {"structure_fixture_output", fixture("structure", {"--test-threads=1", "--show-output", "fixture::"}), 101},
    {"structure_list", fixture("structure", {"--list"}), 0},
    {"structure_exact_case", fixture("structure", {"--test-threads=1", "--exact", "cases::square::three", "types::zero<int>"}), 101},
    {"structure_junit", fixture("structure", {"--test-threads=1", "-Zunstable-options", "--format=junit", "cases::"},
                                 unstable()),
     101},
    // The user guide's examples, all passing.
    {"guide_serial", fixture("guide", {"--test-threads", "1"}), 0},
    // Typed tests named as source spells their types.
    {"types_list", fixture("types", {"--list"}), 0},
#if E2E_CLANG_FIXTURE
    {"types_list", Invocation{E2E_FIXTURE_DIR, "fixture_types_clang", {"--list"}, {}}, 0},
#endif
    // A suite with names registered twice runs nothing, lists nothing.
    {"duplicates_refused", fixture("duplicates", {}), 101},
    {"duplicates_refused", fixture("duplicates", {"--list"}), 101},
    {"duplicates_refused", fixture("duplicates", {"--exact", "unique"}), 101},
    // Matcher checks: value, expectation and reason for each matcher, own
    // matchers, messages, and exceptions matched.
    {"matchers_serial", fixture("matchers", {"--test-threads", "1"}), 101},
    {"matchers_serial", fixture("matchers", {"--test-threads", "4"}), 101, true},
    // A C++17 suite: checks, matchers, notes, sections, fixtures, tables,
    // type lists, skips, death checks and benchmarks in their C++17 forms.
    {"cxx17_serial", fixture("cxx17", {"--test-threads", "1"}), 101},
    {"cxx17_serial", fixture("cxx17", {"--test-threads", "4"}), 101, true},
};

// The index suffix keeps names unique where cases share a golden file, e.g. "basic_serial_4" and
// "basic_serial_5" for the two basic_serial entries.
std::string golden_case_name(const testing::TestParamInfo<GoldenCase>& info) {
  return info.param.golden + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Golden, testing::ValuesIn(kGoldenCases), golden_case_name);

// Every scenario again with persistent workers (HARNESS_REUSE_THREADS=1):
// the approved outputs hold for both modes.
std::vector<GoldenCase> with_reused_threads() {
  // Copies every case and appends the variable last, so each golden file is checked again with
  // persistent workers under the "ReusedThreads" prefix.
  std::vector<GoldenCase> cases(std::begin(kGoldenCases), std::end(kGoldenCases));
  for (auto& c : cases) c.invocation.env.push_back("HARNESS_REUSE_THREADS=1");
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ReusedThreads, Golden, testing::ValuesIn(with_reused_threads()), golden_case_name);

// One-line errors: the exact text on standard error and status 101.
struct ErrorCase {
  std::vector<std::string> args;
  std::vector<std::string> env;
  // Compared after normalise, so panic locations in these texts are written as {line}:{col}.
  std::string stderr_text;
};

// Names a case by the first line of its expected message.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.stderr_text.substr(0, c.stderr_text.find('\n')); }

class OptionErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(OptionErrors, PrintTheExactMessageAndExitWith101) {
  const ErrorCase& c = GetParam();
  const Outcome outcome = e2e::run(runner(c.args, c.env));
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(e2e::normalise(outcome.err), c.stderr_text);
  EXPECT_EQ(outcome.out, "");
}

// Some cases show which problem is reported first: an unrecognised option wins over -h, and a bad
// --color is reported even after an accepted --logfile.
const ErrorCase kErrorCases[] = {
    {{"--bogus"}, {}, "error: Unrecognized option: 'bogus'\n"},
    {{"--bogus", "-h"}, {}, "error: Unrecognized option: 'bogus'\n"},
    {{"-hx"}, {}, "error: Unrecognized option: 'x'\n"},
    {{"-h", "-h"}, {}, "error: Option 'help' given more than once\n"},
    {{"-q", "--quiet"}, {}, "error: Option 'quiet' given more than once\n"},
    {{"--list=yes"}, {}, "error: Option 'list' does not take an argument\n"},
    {{"--color"}, {}, "error: Argument to option 'color' missing\n"},
    {{"--color=bad"}, {}, "error: argument for --color must be auto, always, or never (was bad)\n"},
    {{"--logfile", "out.txt", "--color=bad"}, {}, "error: argument for --color must be auto, always, or never (was bad)\n"},
    {{"--format", "xml"}, {}, "error: argument for --format must be pretty, terse, json or junit (was xml)\n"},
    {{"--format=json"}, {}, "error: The \"json\" format is only accepted on the nightly compiler with -Z unstable-options\n"},
    {{"--format=junit"}, {}, "error: The \"junit\" format is only accepted on the nightly compiler with -Z unstable-options\n"},
    {{"--test-threads=0"}, {}, "error: argument for --test-threads must not be 0\n"},
    {{"--test-threads="}, {}, "error: argument for --test-threads must be a number > 0 (error: cannot parse integer from empty string)\n"},
    {{"--test-threads", "x"}, {}, "error: argument for --test-threads must be a number > 0 (error: invalid digit found in string)\n"},
    {{"--test-threads", "18446744073709551616"}, {}, "error: argument for --test-threads must be a number > 0 (error: number too large to fit in target type)\n"},
    {{"--include-ignored", "--ignored"}, {}, "error: the options --include-ignored and --ignored are mutually exclusive\n"},
    {{"-Z", "unstable-options"}, {}, "error: the option `Z` is only accepted on the nightly compiler\n"},
    {{"-Zother"}, {"ZIMBEL_BOOTSTRAP="}, "error: Unrecognized option to `Z`\n"},
    {{"--force-run-in-process"}, {}, "error: The \"force-run-in-process\" flag is only accepted on the nightly compiler with -Z unstable-options\n"},
    {{"--exclude-should-panic"}, {}, "error: The \"exclude-should-panic\" flag is only accepted on the nightly compiler with -Z unstable-options\n"},
    {{"--shuffle", "--fail-fast"}, {}, "error: The \"fail-fast\" flag is only accepted on the nightly compiler with -Z unstable-options\n"},
    {{"--report-time"}, {}, "error: The \"report-time\" flag is only accepted on the nightly compiler with -Z unstable-options\n"},
    {{"--ensure-time"}, {}, "error: The \"ensure-time\" flag is only accepted on the nightly compiler with -Z unstable-options\n"},
    {{"--shuffle"}, {}, "error: The \"shuffle\" flag is only accepted on the nightly compiler with -Z unstable-options\n"},
    {{"--shuffle-seed", "4"}, {}, "error: The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z unstable-options\n"},
    {{"-Zunstable-options", "--shuffle-seed", "-4"}, {"ZIMBEL_BOOTSTRAP=1"}, "error: argument for --shuffle-seed must be a number (error: invalid digit found in string)\n"},
    // Panics of the main thread at start-up.
    {{}, {"VREK_TEST_THREADS=0"}, "thread 'main' panicked at harness/selection/concurrency.cpp:{line}:{col}:\nVREK_TEST_THREADS is `0`, should be a positive integer.\n"},
    {{}, {"VREK_TEST_THREADS="}, "thread 'main' panicked at harness/selection/concurrency.cpp:{line}:{col}:\nVREK_TEST_THREADS is ``, should be a positive integer.\n"},
    {{"-Zunstable-options", "--report-time"}, {"ZIMBEL_BOOTSTRAP=1", "VREK_TEST_TIME_UNIT=500"}, "thread 'main' panicked at harness/model/time.cpp:{line}:{col}:\nDuration variable VREK_TEST_TIME_UNIT expected to have 2 numbers separated by comma, but got 500\n"},
    {{"-Zunstable-options", "--ensure-time"}, {"ZIMBEL_BOOTSTRAP=1", "VREK_TEST_TIME_INTEGRATION=500, 2000"}, "thread 'main' panicked at harness/model/time.cpp:{line}:{col}:\nDuration value in variable VREK_TEST_TIME_INTEGRATION is expected to be a number, but got  2000\n"},
    {{"-Zunstable-options", "--report-time"}, {"ZIMBEL_BOOTSTRAP=1", "VREK_TEST_TIME_DOCTEST=2000,500"}, "thread 'main' panicked at harness/model/time.cpp:{line}:{col}:\nTest execution warn time should be less or equal to the critical time\n"},
    {{"-Zunstable-options"}, {"ZIMBEL_BOOTSTRAP=1", "VREK_TEST_SHUFFLE_SEED=abc"}, "thread 'main' panicked at harness/cli/parse_opts.cpp:{line}:{col}:\nVREK_TEST_SHUFFLE_SEED is `abc`, should be a number.\n"},
    {{"bad\xff"}, {}, "thread 'main' panicked at harness/entry/test_main.cpp:{line}:{col}:\ncommand-line argument is not valid UTF-8: \"bad\xEF\xBF\xBD\"\n"},
    // The shard variables come as a pair of integers, the index below the total.
    {{}, {"TEST_TOTAL_SHARDS=0", "TEST_SHARD_INDEX=0"}, "thread 'main' panicked at harness/cli/ci_env.cpp:{line}:{col}:\nTEST_TOTAL_SHARDS is `0`, should be a positive integer.\n"},
    {{}, {"TEST_TOTAL_SHARDS=3", "TEST_SHARD_INDEX=-1"}, "thread 'main' panicked at harness/cli/ci_env.cpp:{line}:{col}:\nTEST_SHARD_INDEX is `-1`, should be a non-negative integer.\n"},
    {{}, {"TEST_TOTAL_SHARDS=3", "TEST_SHARD_INDEX=3"}, "thread 'main' panicked at harness/cli/ci_env.cpp:{line}:{col}:\nTEST_SHARD_INDEX is `3`, should be less than TEST_TOTAL_SHARDS (3).\n"},
    {{}, {"TEST_SHARD_INDEX=1"}, "thread 'main' panicked at harness/cli/ci_env.cpp:{line}:{col}:\nTEST_SHARD_INDEX is set, but TEST_TOTAL_SHARDS is not.\n"},
    {{}, {"TEST_TOTAL_SHARDS=2"}, "thread 'main' panicked at harness/cli/ci_env.cpp:{line}:{col}:\nTEST_TOTAL_SHARDS is set, but TEST_SHARD_INDEX is not.\n"},
};

INSTANTIATE_TEST_SUITE_P(Runner, OptionErrors, testing::ValuesIn(kErrorCases));

// Each argument and environment set must pass the option parsing and start-up checks; variables
// that no option reads are never parsed.
TEST(Runner, AcceptsWhatTheSecondStageAllows) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {{"--test-threads=+4", "--quiet", "--format=pretty"}, {}},
      {{"-Zunstable-options", "--format=json", "--shuffle-seed=0"}, {"ZIMBEL_BOOTSTRAP=1"}},
      {{"--Z=unstable-options", "--report-time"}, {"ZIMBEL_BOOTSTRAP=", "VREK_TEST_TIME_UNIT=+5,+10"}},
      {{"--report-time", "--", "--list"}, {"VREK_TEST_TIME_UNIT=bad"}},
      {{}, {"VREK_TEST_THREADS=4", "VREK_TEST_TIME_UNIT=bad", "VREK_TEST_SHUFFLE_SEED=bad"}},
      {{"--test-threads", "2"}, {"VREK_TEST_THREADS=bad"}},
  };
  for (const auto& c : cases) {
    const Outcome outcome = e2e::run(runner(c.args, c.env));
    // "--report-time" after "--" is a filter, and unread variables do no harm.
    const bool gated = c.args.size() > 1 && c.args[0] == "--report-time";
    // Of the six cases only the fourth starts with --report-time and has more than one argument,
    // so it alone expects 101 and the others expect 0.
    EXPECT_EQ(outcome.status, gated ? 101 : 0) << c.args.size() << outcome.err;
  }
}

TEST(Runner, WarnsThatTheLogFileIsDeprecatedAndCreatesIt) {
  const std::string log = std::string(E2E_FIXTURE_DIR) + "/runner_empty.log";
  std::remove(log.c_str());
  const Outcome outcome = e2e::run(runner({"--logfile", log}));
  EXPECT_EQ(outcome.status, 0);
  // The exact text, with no trailing newline.
  EXPECT_EQ(outcome.err, "warning: `--logfile` is deprecated");
  std::FILE* file = std::fopen(log.c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // The file is created although no test ran, so it exists and is empty.
  EXPECT_EQ(e2e::read_file(log), "");
}

TEST(Fixtures, LogFileHasOneLinePerFinishedTest) {
  // Each fixture writes <name>.log, which is normalised and compared with golden
  // <name>_serial.log, e.g. basic.log against basic_serial.log.
  for (const std::string name : {"basic", "child", "dynamic"}) {
    const std::string log = std::string(E2E_FIXTURE_DIR) + "/" + name + ".log";
    const Outcome outcome = e2e::run(fixture(name, {"--test-threads=1", "--logfile", log}));
    EXPECT_EQ(outcome.status, 101) << name;
    const std::string message = e2e::compare_with_golden(name + "_serial.log", e2e::normalise(e2e::read_file(log)));
    EXPECT_TRUE(message.empty()) << message;
  }
}

TEST(Fixtures, ListingLogFileNamesKindAndTest) {
  const std::string log = std::string(E2E_FIXTURE_DIR) + "/basic_list.log";
  const Outcome outcome = e2e::run(fixture("basic", {"--list", "zeta", "--logfile", log}));
  EXPECT_EQ(outcome.status, 0);
  // Listing with the zeta filter writes one line per listed item, the kind first and then the
  // name.
  EXPECT_EQ(e2e::read_file(log), "benchmark zeta::bench_as_test\nbenchmark zeta::bench_panics\n");
}

// How a stress run schedules its tests: worker count and thread reuse.
struct Scheduling {
  // Passed as the value of VREK_TEST_THREADS.
  std::string threads;
  bool reuse;
};

void PrintTo(const Scheduling& s, std::ostream* os) { *os << s.threads << (s.reuse ? " reused" : " fresh"); }

// E.g. {"7", true} gives {"VREK_TEST_THREADS=7", "HARNESS_REUSE_THREADS=1"}.
std::vector<std::string> scheduling_env(const Scheduling& s) {
  std::vector<std::string> env{"VREK_TEST_THREADS=" + s.threads};
  if (s.reuse) env.push_back("HARNESS_REUSE_THREADS=1");
  return env;
}

class Stress : public testing::TestWithParam<Scheduling> {};

// 500 tests print concurrently from their own threads and from threads
// they start; every capture must hold exactly its own 300 lines.
TEST_P(Stress, CaptureIsExactUnderLoad) {
  // --show-output prints each passing test's captured section, which output_sections then parses.
  const Outcome outcome = e2e::run(fixture("load", {"--show-output"}, scheduling_env(GetParam())));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Only headers naming load::t with exactly three digits start a section, and the regex must
  // match the whole line.
  const auto sections = e2e::output_sections(outcome.out, std::regex(R"(^---- (load::t\d{3}) stdout ----$)"));
  ASSERT_EQ(sections.size(), 500u);
  for (const auto& [name, lines] : sections) {
    // A line lost, repeated or taken from another test changes either this total or one of the
    // three counts below, because a foreign line is counted under that test's own name.
    ASSERT_EQ(lines.size(), 300u) << name;
    std::map<std::string, int> counts;
    for (const auto& line : lines) ++counts[line];
    EXPECT_EQ(counts[name + " cout"], 100) << name;
    EXPECT_EQ(counts[name + " printf"], 100) << name;
    EXPECT_EQ(counts[name + " thread"], 100) << name;
  }
}

// Six combinations: 1, 2 and 7 workers, each with fresh and with reused threads.
const Scheduling kSchedulings[] = {{"1", false}, {"2", false}, {"7", false},
                                   {"1", true},  {"2", true},  {"7", true}};

INSTANTIATE_TEST_SUITE_P(Workers, Stress, testing::ValuesIn(kSchedulings),
                         [](const testing::TestParamInfo<Scheduling>& info) {
                           // E.g. "threads_7_reused".
                           return "threads_" + info.param.threads + (info.param.reuse ? "_reused" : "_fresh");
                         });

TEST(Fixtures, AHundredThousandTestsRunToCompletion) {
  for (const bool reuse : {false, true}) {
    // Two workers, first with fresh threads and then with reused ones.
    const Outcome outcome = e2e::run(fixture("many", {"-q"}, scheduling_env({"2", reuse})));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The summary must show all 100000 tests passed with nothing failed, ignored or filtered out.
    EXPECT_NE(e2e::normalise(outcome.out)
                  .find("test result: ok. 100000 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                        "finished in {time}"),
              std::string::npos)
        << reuse;
  }
}

// What the system's own terminfo tools say a capability expands to.
std::string tput(const std::string& term, std::vector<std::string> capability) {
  // Puts -T and the terminal name first, e.g. tput("xterm", {"sgr0"}) runs "tput -T xterm sgr0".
  capability.insert(capability.begin(), {"-T", term});
  return e2e::run(Invocation{"/usr/bin", "tput", std::move(capability), {}}).out;
}

TEST(Colour, SummaryWordCarriesTheTerminalsOwnEscapes) {
  int checked = 0;
  for (const std::string term : {"xterm", "xterm-256color", "screen", "screen-256color", "linux", "vt100", "rxvt",
                                 "ansi", "tmux-256color", "dumb"}) {
    // Terminals that infocmp does not know on this system are skipped rather than failed.
    if (e2e::run(Invocation{"/usr/bin", "infocmp", {term}, {}}).status != 0) continue;
    const Outcome outcome = e2e::run(runner({"--color", "always"}, {"TERM=" + term}));
    EXPECT_EQ(outcome.status, 0);
    // For zero tests the only coloured text is "ok", wrapped in the terminal's setaf 2 and sgr0
    // sequences as tput prints them.
    const std::string expected = "\nrunning 0 tests\n\ntest result: " + tput(term, {"setaf", "2"}) +
                                 std::string("ok") + tput(term, {"sgr0"}) +
                                 ". 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in {time}\n\n";
    EXPECT_EQ(e2e::normalise(outcome.out), expected) << term;
    ++checked;
  }
  // At least four listed terminals must be known to the system, or the test would check too
  // little.
  EXPECT_GE(checked, 4);
}

// run's environment has no TERM unless a case adds one, so even --color always must print no
// escape character.
TEST(Colour, WithoutTermNothingButPlainText) {
  for (const char* color : {"always", "auto", "never"}) {
    const Outcome outcome = e2e::run(fixture("basic", {"--color", color, "--test-threads=1", "alpha::"}));
    EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << color;
    EXPECT_EQ(outcome.status, 101);
  }
}

// The user guide in the README shows only code that CI compiles and runs:
// each of its C++ blocks appears verbatim in the guide fixture.
TEST(Guide, ReadmeQuotesTheGuideFixture) {
  const std::string readme = e2e::read_file(std::string(E2E_SOURCE_DIR) + "/README.md");
  const std::string guide = e2e::read_file(std::string(E2E_SOURCE_DIR) + "/tests/e2e/fixtures/guide.cpp");
  // The section runs from its heading up to the next level-2 heading, or to the end of the file.
  const auto start = readme.find("## Writing tests");
  ASSERT_NE(start, std::string::npos);
  const auto end = readme.find("\n## ", start);
  const std::string section = readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
  int blocks = 0;
  const std::string open = "```cpp\n";
  // Each cpp fence opens a block that ends at the next triple backtick, and the text between, byte
  // for byte, must occur in guide.cpp.
  for (auto at = section.find(open); at != std::string::npos; at = section.find(open, at)) {
    at += open.size();
    const auto close = section.find("```", at);
    ASSERT_NE(close, std::string::npos);
    const std::string code = section.substr(at, close - at);
    EXPECT_NE(guide.find(code), std::string::npos) << "not in guide.cpp:\n" << code;
    ++blocks;
    // Moves past the closing fence so that the next search does not take it for an opening one.
    at = close + 3;
  }
  // A minimum of 12 blocks stops a renamed heading or a changed fence from leaving nothing to
  // check.
  EXPECT_GE(blocks, 12);
}

}  // namespace
