// Lays out the help text from the option table: names in a 24-byte column,
// descriptions greedily wrapped at 54 bytes.
#include "harness/cli/usage.hpp"

#include <vector>

#include "harness/platform/stdio.hpp"

namespace harness::cli {
namespace {

// Appended as stored after the option rows, never wrapped, so its own line breaks and indentation
// reach the output unchanged.
constexpr std::string_view kEpilogue = R"EPI(The FILTER string is tested against the name of all tests, and only those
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
)EPI";

// Length of the Unicode white-space character that starts `text`, 0 when it
// starts with anything else. Covers the full White_Space property.
std::size_t white_space_length(std::string_view text) {
  // Reads bytes as unsigned char, so comparisons with values of 0x80 and above hold whether char
  // is signed or not.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return 0;
  const unsigned char b0 = byte(0);
  // The ASCII space, and tab through carriage return (0x09..0x0D), are one byte each.
  if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
  // U+0085 and U+00A0 are the two-byte characters, both led by 0xC2.
  if (text.size() >= 2 && b0 == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  // Every remaining white-space character takes three bytes, so text shorter than that cannot
  // start with one.
  if (text.size() < 3) return 0;
  const unsigned char b1 = byte(1);
  const unsigned char b2 = byte(2);
  if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
  if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
    return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
  if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
  if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
  return 0;
}

// Stepping byte by byte is safe: continuation bytes (0x80..0xBF) never start
// a white-space character, so only real ones are found.
std::string_view trim(std::string_view text) {
  while (const std::size_t n = white_space_length(text)) text.remove_prefix(n);
  // One past the last non-white byte seen so far; white space after it is cut. For example, "ab  "
  // keeps 2.
  std::size_t keep = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = white_space_length(text.substr(i))) {
      i += n;
    } else {
      keep = ++i;
    }
  }
  return text.substr(0, keep);
}

// Any run of white space separates words, so "a  b" gives two words, and leading or trailing white
// space gives no empty word.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    if (const std::size_t n = white_space_length(line.substr(i))) {
      if (i > start) words.push_back(line.substr(start, i - start));
      i += n;
      start = i;
    } else {
      ++i;
    }
  }
  // The last word, when no white space follows it.
  if (start < line.size()) words.push_back(line.substr(start));
  return words;
}

// Greedy packing per source line; a line with no words yields nothing, and a
// word longer than the width stands unbroken on its own line.
std::vector<std::string> wrap_description(std::string_view description) {
  std::vector<std::string> out;
  std::string_view rest = trim(description);
  while (!rest.empty()) {
    // Splitting at '\n' comes before word splitting, although '\n' is itself white space, so each
    // source line wraps on its own.
    const std::size_t newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    // A "\r\n" break also loses its carriage return.
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string current;
    for (const std::string_view word : split_words(line)) {
      if (current.empty()) {
        current = word;
      } else if (current.size() + 1 + word.size() > kDescriptionWidth) {
        out.push_back(std::move(current));
        current = word;
      } else {
        current += ' ';
        current += word;
      }
    }
    if (!current.empty()) out.push_back(std::move(current));
  }
  return out;
}

// Builds the name column. When any row has a short name, rows without one get four spaces in place
// of "-x, ", so the long names line up.
std::string format_row(const OptGroup& row, bool any_short) {
  std::string text = "    ";
  if (row.has_short()) {
    text += '-';
    text += row.short_name;
    text += row.has_long() ? ", " : " ";
  } else if (any_short) {
    text += "    ";
  }
  if (row.has_long()) {
    text += "--";
    text += row.long_name;
    text += ' ';
  }
  if (row.takes_value()) text += row.hint;

  const std::string separator = "\n" + std::string(kDescriptionColumn, ' ');
  // Example for the -Z row: 4 + "-Z " (3) + "unstable-options" (16) is 23 bytes, padded to 24.
  // "--shuffle-seed SEED" reaches 27 bytes, so its description starts on the next line at the
  // column.
  if (text.size() < kDescriptionColumn) {
    text.append(kDescriptionColumn - text.size(), ' ');
  } else {
    text += separator;
  }
  const std::vector<std::string> lines = wrap_description(row.description);
  // Each later wrapped line starts on a new line indented to the description column.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += separator;
    text += lines[i];
  }
  return text;
}

}  // namespace

std::string usage_brief(std::string_view program_name) {
  return "Usage: " + std::string(program_name) + " [OPTIONS] [FILTERS...]";
}

// any_short is computed over the rows passed in, so the indentation depends on that set alone.
std::string usage_text(std::string_view program_name, std::span<const OptGroup> rows) {
  bool any_short = false;
  for (const OptGroup& row : rows) any_short = any_short || row.has_short();

  std::string text = usage_brief(program_name) + "\n\nOptions:\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i != 0) text += '\n';
    text += format_row(rows[i], any_short);
  }
  // Ends the last row and leaves two blank lines before the epilogue.
  text += "\n\n\n";
  text += kEpilogue;
  return text;
}

// Returns the write result; parse_opts discards it.
support::IoResult<void> usage(std::string_view program_name, std::span<const OptGroup> rows) {
  return platform::stdout_write_all(usage_text(program_name, rows));
}

}  // namespace harness::cli
