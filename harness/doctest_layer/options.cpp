// Reading doctest's command line: its options, long, short and dt-prefixed,
// and its wildcard filters.
#include "harness/doctest_layer/options.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/support/glob.hpp"

namespace harness::doctest_layer {

// Builds each pattern in one pass: a backslash escapes only a following comma or backslash, any
// other backslash stays as written, and empty pieces between commas are dropped. For example,
// `a\,b,,c\d` gives "a,b" and "c\d".
std::vector<std::string> split_patterns(std::string_view value) {
  std::vector<std::string> patterns;
  std::string current;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == ',' || value[i + 1] == '\\')) {
      current += value[++i];
    } else if (value[i] == ',') {
      if (!current.empty()) patterns.push_back(current);
      current.clear();
    } else {
      current += value[i];
    }
  }
  // The last piece has no comma after it, so it is pushed here; an empty value gives an empty
  // vector.
  if (!current.empty()) patterns.push_back(current);
  return patterns;
}

// any_of over an empty list is false, so an empty exclude list excludes nothing; case_sensitive is
// passed to every glob match.
bool Options::matches(const std::vector<std::string>& patterns, std::string_view text) const {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return support::glob_matches(text, p, case_sensitive); });
}

bool Options::selects(const TestCase& test) const {
  const std::string name = test.name();
  // An empty include list lets every name through, while a non-empty one needs a match; a test is
  // selected only when all six include and exclude tests agree.
  const auto passes = [&](const std::vector<std::string>& patterns, std::string_view text) {
    return patterns.empty() || matches(patterns, text);
  };
  return passes(test_case, name) && !matches(test_case_exclude, name) && passes(test_suite, test.m_test_suite) &&
         !matches(test_suite_exclude, test.m_test_suite) && passes(source_file, test.m_file) &&
         !matches(source_file_exclude, test.m_file);
}

// Accepts one or two leading dashes, then an optional "dt-", so "--dt-tc=a*,b" gives name "tc" and
// value "a*,b". A lone "-" or text without a dash is not an option.
bool Options::parse(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  std::string_view body = arg.substr(arg[1] == '-' ? 2 : 1);
  if (body.substr(0, 3) == "dt-") body.remove_prefix(3);
  // Without '=', the name is the whole body and the value is empty.
  const std::size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  const bool has_value = equals != std::string_view::npos;
  const std::string_view value = has_value ? body.substr(equals + 1) : std::string_view();
  const auto is = [&](std::string_view short_name, std::string_view long_name) {
    return name == short_name || name == long_name;
  };
  const auto filter = [&](std::vector<std::string>& into) {
    // A filter without a value records the error but still claims the argument, and splitting the
    // empty value adds no pattern.
    if (!has_value) error = "option " + std::string(arg) + " needs a value: " + std::string(name) + "=<filters>";
    for (std::string& p : split_patterns(value)) into.push_back(std::move(p));
    return true;
  };
  const auto flag = [&](bool& into) {
    // A bare flag means true. Any value outside the eight known words sets the flag false and
    // records an error, so "--count=maybe" leaves count false.
    into = !has_value || value == "1" || value == "true" || value == "on" || value == "yes";
    if (has_value && !into && value != "0" && value != "false" && value != "off" && value != "no")
      error = "option " + std::string(arg) + " takes a boolean value (1/on/yes/true or 0/off/no/false)";
    return true;
  };
  if (is("tc", "test-case")) return filter(test_case);
  if (is("tce", "test-case-exclude")) return filter(test_case_exclude);
  if (is("ts", "test-suite")) return filter(test_suite);
  if (is("tse", "test-suite-exclude")) return filter(test_suite_exclude);
  if (is("sf", "source-file")) return filter(source_file);
  if (is("sfe", "source-file-exclude")) return filter(source_file_exclude);
  if (is("ltc", "list-test-cases")) return flag(list_test_cases);
  if (is("lts", "list-test-suites")) return flag(list_test_suites);
  if (is("c", "count")) return flag(count);
  // "h" is accepted as a third spelling of help.
  if (is("?", "help") || name == "h") return flag(help);
  if (is("v", "version")) return flag(version);
  if (is("ns", "no-skip")) return flag(no_skip);
  if (is("cs", "case-sensitive")) return flag(case_sensitive);
  if (is("e", "exit")) return flag(exit);
  if (is("nr", "no-run")) return flag(no_run);
  // reporters and out take their value as written, empty when absent, and never set an error.
  if (is("r", "reporters")) {
    reporters = std::string(value);
    return true;
  }
  if (is("o", "out")) {
    out = std::string(value);
    return true;
  }
  // Only an enabled flag forwards a choice: "--no-colors" adds "--color never" to harness_args,
  // while "--no-colors=0" adds nothing.
  if (is("nc", "no-colors") || is("fc", "force-colors")) {
    bool on = false;
    flag(on);
    if (on) {
      harness_args.emplace_back("--color");
      harness_args.emplace_back(is("nc", "no-colors") ? "never" : "always");
    }
    return true;
  }
  // How doctest's own console report looks: the harness reports its own way.
  for (const char* cosmetic : {"s", "success", "d", "duration", "m", "minimal", "ni", "no-intro", "nv", "no-version",
                               "nb", "no-breaks", "gfl", "gnu-file-line", "npf", "no-path-filenames", "nln",
                               "no-line-numbers"})
    if (name == cosmetic) return true;
  // Known doctest options the layer cannot honour are claimed with an error, so they never reach
  // the harness as unknown arguments.
  for (const char* missing : {"sc", "subcase", "sce", "subcase-exclude", "scfl", "subcase-filter-levels", "ob",
                              "order-by", "rs", "rand-seed", "f", "first", "l", "last", "aa", "abort-after", "nt",
                              "no-throw", "ne", "no-exitcode", "lr", "list-reporters", "ltc-xml"})
    if (name == missing) {
      error = "doctest option " + std::string(arg) +
              " is not supported in process: run the doctest-built executable under harness-run";
      return true;
    }
  // The argument is left for the harness's own parsing.
  return false;
}

}  // namespace harness::doctest_layer
