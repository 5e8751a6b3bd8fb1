// The help text: the complete golden for ./runner, and the layout rules on
// small tables of their own.
#include "harness/cli/usage.hpp"

#include <gtest/gtest.h>

#include <array>

namespace harness::cli {
namespace {

// Byte for byte, including the trailing space after the three long names
// that overflow the 24-byte column.
constexpr std::string_view kRunnerHelp = R"HELP(Usage: ./runner [OPTIONS] [FILTERS...]

Options:
        --include-ignored 
                        Run ignored and not ignored tests
        --ignored       Run only ignored tests
        --force-run-in-process 
                        Forces tests to run in-process when panic=abort
        --exclude-should-panic 
                        Excludes tests marked as should_panic
        --test          Run tests and not benchmarks
        --bench         Run benchmarks instead of tests
        --list          List all tests and benchmarks
        --fail-fast     Don't start new tests after the first failure
    -h, --help          Display this message
        --logfile PATH  Write logs to the specified file (deprecated)
        --no-capture    don't capture stdout/stderr of each task, allow
                        printing directly
        --test-threads n_threads
                        Number of threads used for running tests in parallel
        --skip FILTER   Skip tests whose names contain FILTER (this flag can
                        be used multiple times)
    -q, --quiet         Display one character per test instead of one line.
                        Alias to --format=terse
        --exact         Exactly match filters rather than by substring
        --color auto|always|never
                        Configure coloring of output:
                        auto = colorize if stdout is a tty and tests are run
                        on serially (default);
                        always = always colorize output;
                        never = never colorize output;
        --format pretty|terse|json|junit
                        Configure formatting of output:
                        pretty = Print verbose output;
                        terse = Display one character per test;
                        json = Output a json document;
                        junit = Output a JUnit document
        --show-output   Show captured stdout of successful tests
    -Z unstable-options Enable nightly-only flags:
                        unstable-options = Allow use of experimental features
        --report-time   Show execution time of each test.
                        Threshold values for colorized output can be
                        configured via
                        `VREK_TEST_TIME_UNIT`, `VREK_TEST_TIME_INTEGRATION`
                        and
                        `VREK_TEST_TIME_DOCTEST` environment variables.
                        Expected format of environment variable is
                        `VARIABLE=WARN_TIME,CRITICAL_TIME`.
                        Durations must be specified in milliseconds, e.g.
                        `500,2000` means that the warn time
                        is 0.5 seconds, and the critical time is 2 seconds.
                        Not available for --format=terse
        --ensure-time   Treat excess of the test execution time limit as
                        error.
                        Threshold values for this option can be configured via
                        `VREK_TEST_TIME_UNIT`, `VREK_TEST_TIME_INTEGRATION`
                        and
                        `VREK_TEST_TIME_DOCTEST` environment variables.
                        Expected format of environment variable is
                        `VARIABLE=WARN_TIME,CRITICAL_TIME`.
                        `CRITICAL_TIME` here means the limit that should not
                        be exceeded by test.
        --shuffle       Run tests in random order
        --shuffle-seed SEED
                        Run tests in random order; seed the random number
                        generator with SEED


The FILTER string is tested against the name of all tests, and only those
tests whose names contain the filter are run. Multiple filter strings may
be passed, which will run all tests matching any of the filters.

By default, all tests are run in parallel. This can be altered with the
--test-threads flag when running tests (set it to 1).

By default, the tests are run in alphabetical order. Use --shuffle to run
the tests in random order. Pass the generated "shuffle seed" to
--shuffle-seed to run the tests in the same order again. Note that
--shuffle and --shuffle-seed do not affect whether the tests are run in
parallel.

All tests have their standard output and standard error captured by default.
This can be overridden with the --no-capture flag to a value other than "0".
Logging is not captured by default.

Test Attributes:

    `#[test]`        - Indicates a function is a test to be run. This function
                       takes no arguments.
    `#[bench]`       - Indicates a function is a benchmark to be run. This
                       function takes one argument (test::Bencher).
    `#[should_panic]` - This function (also labeled with `#[test]`) will only pass if
                        the code causes a panic (an assertion failure or panic!)
                        A message may be provided, which the failure string must
                        contain: #[should_panic(expected = "foo")].
    `#[ignore]`       - When applied to a function which is already attributed as a
                        test, then the test runner will ignore these tests during
                        normal test runs. Running with --ignored or --include-ignored will run
                        these tests.
)HELP";

// The full help for the real option table is compared with the golden, so any change to a row, the
// row order, the wrap width or the closing paragraphs makes this test fail.
TEST(Usage, HelpTextForRunnerMatchesTheGoldenByteForByte) {
  EXPECT_EQ(usage_text("./runner", optgroups()), kRunnerHelp);
}

TEST(Usage, HiddenNocaptureRowIsNeverShown) {
  // The parser's table has one row more than the help table, and that extra row is the last one.
  ASSERT_EQ(optgroups().size(), 23u);
  ASSERT_EQ(parse_optgroups().size(), 24u);
  // The hidden row is "nocapture". The help's own "--no-capture" does not contain "--nocapture",
  // so the find below can match only a leaked hidden row.
  EXPECT_EQ(parse_optgroups().back().long_name, "nocapture");
  EXPECT_EQ(usage_text("./runner", optgroups()).find("--nocapture"), std::string::npos);
}

TEST(Usage, ProgramNameIsUsedUnchanged) {
  // The program name has a space and non-ASCII bytes. It must appear after "Usage: " exactly as
  // passed, with no quoting or escaping.
  const std::string text = usage_text("/tmp/my dir/t\xC3\xA9st", optgroups());
  EXPECT_TRUE(text.starts_with("Usage: /tmp/my dir/t\xC3\xA9st [OPTIONS] [FILTERS...]\n\nOptions:\n")) << text;
}

// The option part of the help text for a one-row table.
std::string options_part(const OptGroup& row) {
  // A span over the single row gives a table of one entry, so the options part holds only that
  // row's lines.
  const std::string text = usage_text("p", std::span<const OptGroup>(&row, 1));
  const std::string head = "Usage: p [OPTIONS] [FILTERS...]\n\nOptions:\n";
  // In the golden, the last row is followed by "\n\n\n" and then the FILTER paragraph. Ending the
  // slice at that position drops the row's own trailing newline.
  const std::size_t end = text.find("\n\n\nThe FILTER string");
  EXPECT_TRUE(text.starts_with(head));
  EXPECT_NE(end, std::string::npos);
  // For example, with a one-line row the result is "    --opt" + padding + description, with no
  // newline at the end.
  return text.substr(head.size(), end - head.size());
}

// Descriptions start at byte 24. Continuation lines are indented by exactly this many spaces.
const std::string kIndent(24, ' ');

// With the 24-byte column and a 54-byte limit, a description line ends by byte 78 unless a single
// word is longer than the limit.
TEST(Usage, DescriptionsWrapGreedilyAtFiftyFourBytes) {
  const std::string w50(50, 'a');
  struct Case {
    std::string description;
    std::string expected;  // the description part of the row
  };
  // Each case gives the raw description and the text expected after the 24-byte name part.
  const Case cases[] = {
      // 50 + 1 + 3 = 54 fits; one byte more moves the word down.
      {w50 + " bcd", w50 + " bcd"},
      {w50 + " bcde", w50 + "\n" + kIndent + "bcde"},
      // A word longer than the limit stands alone, unbroken.
      {"x " + std::string(60, 'y') + " z", "x\n" + kIndent + std::string(60, 'y') + "\n" + kIndent + "z"},
      // Runs of white space (tabs, no-break and ideographic spaces too) are
      // one separator; indentation and outer white space vanish.
      {"  one\t\ttwo\xC2\xA0three\xE3\x80\x80" "four  ", "one two three four"},
      // Each source line starts a new output line; empty ones produce none.
      {"first\n\n   second\r\nthird", "first\n" + kIndent + "second\n" + kIndent + "third"},
      // Non-white-space multi-byte text is kept whole.
      {"caf\xC3\xA9 \xE2\x80\x8B", "caf\xC3\xA9 \xE2\x80\x8B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Field order: short name ('\0' for none), long name, kind, hint, description. A Flag with an
    // empty hint keeps the name part fixed, so only the description varies.
    const OptGroup row{'\0', "opt", OptKind::Flag, "", c.description};
    // No row of this table has a short name, so no four-space gap.
    EXPECT_EQ(options_part(row), "    --opt" + std::string(15, ' ') + c.expected);
  }
}

// Pads a laid-out name to the description column.
std::string at_column(const std::string& names) { return names + std::string(24 - names.size(), ' '); }

// The cases cover the name part of a row: the short and long forms, the hint, padding to byte 24,
// and the break to a new line when the names reach the column.
TEST(Usage, RowLayoutFollowsNamesKindAndColumn) {
  struct Case {
    OptGroup row;
    std::string expected;
  };
  // In each expected value, at_column pads the name part to 24 bytes. The raw strings in the
  // overflow pair show the exact bytes.
  const Case cases[] = {
      // A hint is shown only for rows taking a value.
      {{'\0', "flag", OptKind::Flag, "IGNORED", "d"}, at_column("    --flag ") + "d"},
      {{'\0', "many", OptKind::Repeatable, "X", "d"}, at_column("    --many X") + "d"},
      // Short and long: "-s, --long"; short only: "-s HINT".
      {{'s', "long", OptKind::Option, "V", "d"}, at_column("    -s, --long V") + "d"},
      {{'s', "", OptKind::Option, "V", "d"}, at_column("    -s V") + "d"},
      // 23 bytes are padded; 24 already send the description to the next line.
      {{'\0', "abcdefghijklmnop", OptKind::Flag, "", "d"}, "    --abcdefghijklmnop  d"},
      {{'\0', "abcdefghijklmnopq", OptKind::Flag, "", "d"}, "    --abcdefghijklmnopq \n" + kIndent + "d"},
      // An empty description leaves the padded name alone.
      {{'\0', "quiet", OptKind::Flag, "", " \n "}, at_column("    --quiet")},
  };
  // Each row is laid out alone, so the table has no short names except in the row under test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(options_part(c.row), c.expected);
  }
}

// The first row has a short name, so "-x, " takes four bytes. The second row gets four extra
// spaces in its place ("        --why"), which keeps both long names aligned.
TEST(Usage, RowsWithoutShortNameAreIndentedWhenAnyRowHasOne) {
  const std::array<OptGroup, 2> rows{{{'x', "ex", OptKind::Flag, "", "one"}, {'\0', "why", OptKind::Flag, "", "two"}}};
  const std::string text = usage_text("p", rows);
  // The trailing "\n\n\n" also checks that the last row is followed by the blank lines before the
  // FILTER paragraph.
  EXPECT_NE(text.find("Options:\n    -x, --ex            one\n        --why           two\n\n\n"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace harness::cli
