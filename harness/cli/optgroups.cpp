// The option rows themselves, with their help descriptions.
#include "harness/cli/optgroups.hpp"

#include <array>

namespace harness::cli {
namespace {

using enum OptKind;

// Continuation lines keep their twelve-space indentation as stored; the help
// layout drops it, but the line breaks decide where lines start.
constexpr std::string_view kColorDesc =
    "Configure coloring of output:\n"
    "            auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
    "            always = always colorize output;\n"
    "            never  = never colorize output;";

// As with the colour text, each continuation line keeps twelve stored spaces that the help layout
// drops. Each "name = meaning" line stays on a help line of its own because wrapping packs words
// only within one source line. The four names listed are the ones get_format compares against.
constexpr std::string_view kFormatDesc =
    "Configure formatting of output:\n"
    "            pretty = Print verbose output;\n"
    "            terse  = Display one character per test;\n"
    "            json   = Output a json document;\n"
    "            junit  = Output a JUnit document";

// unstable-options is the only value get_allow_unstable accepts after -Z. The row has no long
// name, so messages and CommandLine lookups name it "Z".
constexpr std::string_view kUnstableDesc =
    "Enable nightly-only flags:\n"
    "            unstable-options = Allow use of experimental features";

// wrap_description emits nothing for a line with no words. The empty lines here therefore give no
// blank help line, and the paragraphs follow one another directly.
constexpr std::string_view kReportTimeDesc =
    "Show execution time of each test.\n"
    "\n"
    "            Threshold values for colorized output can be configured via\n"
    "            `VREK_TEST_TIME_UNIT`, `VREK_TEST_TIME_INTEGRATION` and\n"
    "            `VREK_TEST_TIME_DOCTEST` environment variables.\n"
    "\n"
    "            Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "            Durations must be specified in milliseconds, e.g. `500,2000` means that the warn time\n"
    "            is 0.5 seconds, and the critical time is 2 seconds.\n"
    "\n"
    "            Not available for --format=terse";

// The final newline and its twelve spaces are cut by trim before wrapping, so the text adds no
// empty line at the end of its row.
constexpr std::string_view kEnsureTimeDesc =
    "Treat excess of the test execution time limit as error.\n"
    "\n"
    "            Threshold values for this option can be configured via\n"
    "            `VREK_TEST_TIME_UNIT`, `VREK_TEST_TIME_INTEGRATION` and\n"
    "            `VREK_TEST_TIME_DOCTEST` environment variables.\n"
    "\n"
    "            Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "\n"
    "            `CRITICAL_TIME` here means the limit that should not be exceeded by test.\n"
    "            ";

// The last row is the hidden one; optgroups() stops before it.
constexpr std::array<OptGroup, 24> kRows{{
    {'\0', "include-ignored", Flag, "", "Run ignored and not ignored tests"},
    {'\0', "ignored", Flag, "", "Run only ignored tests"},
    {'\0', "force-run-in-process", Flag, "", "Forces tests to run in-process when panic=abort"},
    {'\0', "exclude-should-panic", Flag, "", "Excludes tests marked as should_panic"},
    {'\0', "test", Flag, "", "Run tests and not benchmarks"},
    {'\0', "bench", Flag, "", "Run benchmarks instead of tests"},
    {'\0', "list", Flag, "", "List all tests and benchmarks"},
    {'\0', "fail-fast", Flag, "", "Don't start new tests after the first failure"},
    {'h', "help", Flag, "", "Display this message"},
    {'\0', "logfile", Option, "PATH", "Write logs to the specified file (deprecated)"},
    {'\0', "no-capture", Flag, "", "don't capture stdout/stderr of each task, allow printing directly"},
    {'\0', "test-threads", Option, "n_threads", "Number of threads used for running tests in parallel"},
    {'\0', "skip", Repeatable, "FILTER",
     "Skip tests whose names contain FILTER (this flag can be used multiple times)"},
    {'q', "quiet", Flag, "", "Display one character per test instead of one line. Alias to --format=terse"},
    {'\0', "exact", Flag, "", "Exactly match filters rather than by substring"},
    {'\0', "color", Option, "auto|always|never", kColorDesc},
    {'\0', "format", Option, "pretty|terse|json|junit", kFormatDesc},
    {'\0', "show-output", Flag, "", "Show captured stdout of successful tests"},
    {'Z', "", Option, "unstable-options", kUnstableDesc},
    {'\0', "report-time", Flag, "", kReportTimeDesc},
    {'\0', "ensure-time", Flag, "", kEnsureTimeDesc},
    {'\0', "shuffle", Flag, "", "Run tests in random order"},
    {'\0', "shuffle-seed", Option, "SEED", "Run tests in random order; seed the random number generator with SEED"},
    {'\0', "nocapture", Flag, "", "Deprecated, use `--no-capture`"},
}};

}  // namespace

// Drops the last row, the hidden nocapture flag, so the help text never lists it. This works only
// while that row stays last in kRows: 24 rows give a span of 23.
std::span<const OptGroup> optgroups() { return std::span<const OptGroup>(kRows).first(kRows.size() - 1); }

// All 24 rows, so "--nocapture" still scans. CommandLine keeps this span, which points into the
// namespace-scope array and so stays valid for the whole run.
std::span<const OptGroup> parse_optgroups() { return kRows; }

}  // namespace harness::cli
