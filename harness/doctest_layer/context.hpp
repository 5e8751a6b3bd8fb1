// doctest::Context: doctest's command line (filters, listings, the dt-
// prefixed forms) read and turned into a run of the harness, whose own
// options pass through. Compiles as C++17 and C++20.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/doctest_layer/registration.hpp"

namespace harness::doctest_layer {

// doctest's wildcard match: `*` any run of characters, `?` any one.
inline bool wildcard_match(std::string_view text, std::string_view pattern, bool case_sensitive) {
  const auto same = [case_sensitive](char a, char b) {
    if (case_sensitive) return a == b;
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], text[t])))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A filter's value split at commas; `\,` is a comma within a pattern.
inline std::vector<std::string> split_patterns(std::string_view value) {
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
  if (!current.empty()) patterns.push_back(current);
  return patterns;
}

// What doctest's command line asked for.
struct Options {
  std::vector<std::string> test_case, test_case_exclude, test_suite, test_suite_exclude, source_file,
      source_file_exclude;
  bool list_test_cases = false;
  bool list_test_suites = false;
  bool count = false;
  bool help = false;
  bool version = false;
  bool no_skip = false;
  bool case_sensitive = false;
  bool exit = false;
  bool no_run = false;
  std::string reporters;
  std::string out;
  std::vector<std::string> harness_args;  // the harness's own options and filters
  std::string error;

  bool any_filter() const {
    return !test_case.empty() || !test_case_exclude.empty() || !test_suite.empty() || !test_suite_exclude.empty() ||
           !source_file.empty() || !source_file_exclude.empty();
  }
  bool query() const { return list_test_cases || list_test_suites || count || help || version; }

  bool matches(const std::vector<std::string>& patterns, std::string_view text) const {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return wildcard_match(text, p, case_sensitive); });
  }
  // Whether the filters let `test` through (skipping aside).
  bool selects(const TestCase& test) const {
    const std::string name = test.name();
    const auto passes = [&](const std::vector<std::string>& patterns, std::string_view text) {
      return patterns.empty() || matches(patterns, text);
    };
    return passes(test_case, name) && !matches(test_case_exclude, name) && passes(test_suite, test.m_test_suite) &&
           !matches(test_suite_exclude, test.m_test_suite) && passes(source_file, test.m_file) &&
           !matches(source_file_exclude, test.m_file);
  }

  // Reads one doctest option ("--test-case=x", "-tc=x", "--dt-tc=x"); false
  // when `arg` is not one, so it belongs to the harness.
  bool parse(std::string_view arg) {
    if (arg.size() < 2 || arg[0] != '-') return false;
    std::string_view body = arg.substr(arg[1] == '-' ? 2 : 1);
    if (body.substr(0, 3) == "dt-") body.remove_prefix(3);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const bool has_value = equals != std::string_view::npos;
    const std::string_view value = has_value ? body.substr(equals + 1) : std::string_view();
    const auto is = [&](std::string_view short_name, std::string_view long_name) {
      return name == short_name || name == long_name;
    };
    const auto filter = [&](std::vector<std::string>& into) {
      if (!has_value) error = "option " + std::string(arg) + " needs a value: " + std::string(name) + "=<filters>";
      for (std::string& p : split_patterns(value)) into.push_back(std::move(p));
      return true;
    };
    const auto flag = [&](bool& into) {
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
    if (is("?", "help") || name == "h") return flag(help);
    if (is("v", "version")) return flag(version);
    if (is("ns", "no-skip")) return flag(no_skip);
    if (is("cs", "case-sensitive")) return flag(case_sensitive);
    if (is("e", "exit")) return flag(exit);
    if (is("nr", "no-run")) return flag(no_run);
    if (is("r", "reporters")) {
      reporters = std::string(value);
      return true;
    }
    if (is("o", "out")) {
      out = std::string(value);
      return true;
    }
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
    for (const char* missing : {"sc", "subcase", "sce", "subcase-exclude", "scfl", "subcase-filter-levels", "ob",
                                "order-by", "rs", "rand-seed", "f", "first", "l", "last", "aa", "abort-after", "nt",
                                "no-throw", "ne", "no-exitcode", "lr", "list-reporters", "ltc-xml"})
      if (name == missing) {
        error = "doctest option " + std::string(arg) +
                " is not supported in process: run the doctest-built executable under harness-run";
        return true;
      }
    return false;
  }
};

inline void print_rule() {
  std::puts("===============================================================================");
}

// doctest's own listing format, which CMake's doctest_discover_tests reads.
inline int list(const Options& options) {
  // doctest's order: file, line, template id; registration order after that
  // (std::stable_sort would do, but its buffer is deprecated under clang).
  std::vector<std::pair<const TestCase*, std::size_t>> order;
  for (const TestCase& test : registered_cases())
    if (options.selects(test) && (options.no_skip || !test.m_skip)) order.emplace_back(&test, order.size());
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    const int file = std::string_view(a.first->m_file).compare(b.first->m_file);
    if (file != 0) return file < 0;
    if (a.first->m_line != b.first->m_line) return a.first->m_line < b.first->m_line;
    if (a.first->m_template_id != b.first->m_template_id) return a.first->m_template_id < b.first->m_template_id;
    return a.second < b.second;
  });
  std::vector<const TestCase*> tests;
  for (const auto& entry : order) tests.push_back(entry.first);
  if (options.list_test_cases) {
    std::puts("[doctest] listing all test case names");
    print_rule();
    for (const TestCase* test : tests) std::puts(test->name().c_str());
    print_rule();
  }
  std::vector<std::string> suites;
  for (const TestCase* test : tests)
    if (*test->m_test_suite != '\0' && std::find(suites.begin(), suites.end(), test->m_test_suite) == suites.end())
      suites.emplace_back(test->m_test_suite);
  if (options.list_test_suites) {
    std::puts("[doctest] listing all test suites");
    print_rule();
    for (const std::string& suite : suites) std::puts(suite.c_str());
    print_rule();
  }
  if (!options.list_test_cases && !options.list_test_suites) print_rule();
  std::printf("[doctest] unskipped test cases passing the current filters: %zu\n", tests.size());
  if (options.list_test_suites)
    std::printf("[doctest] test suites with unskipped test cases passing the current filters: %zu\n", suites.size());
  return 0;
}

inline void print_help() {
  std::puts(
      "[doctest] doctest test cases run by the harness. doctest's options (also with a \"dt-\" prefix):\n"
      " -tc,  --test-case=<filters>           filters     tests by their name\n"
      " -tce, --test-case-exclude=<filters>   filters OUT tests by their name\n"
      " -sf,  --source-file=<filters>         filters     tests by their file\n"
      " -sfe, --source-file-exclude=<filters> filters OUT tests by their file\n"
      " -ts,  --test-suite=<filters>          filters     tests by their test suite\n"
      " -tse, --test-suite-exclude=<filters>  filters OUT tests by their test suite\n"
      " -ltc, --list-test-cases               lists all matching tests by name\n"
      " -lts, --list-test-suites              lists all matching test suites\n"
      " -c,   --count                         prints the number of matching tests\n"
      " -ns,  --no-skip=<bool>                runs test cases marked as skip too\n"
      " -cs,  --case-sensitive=<bool>         filters being treated as case sensitive\n"
      " -r=junit -o=<path>                    also writes the JUnit report to <path>\n"
      "Every other argument is the harness's:\n");
}

// Runs the selected tests through the harness's main; returns 0 after a
// run without failures (a failed run ends the process with 101).
inline int run(const Options& options, const char* program) {
  if (!options.error.empty()) {
    std::fprintf(stderr, "error: %s\n", options.error.c_str());
    return 101;
  }
  if (options.version) {
    std::puts("[doctest] doctest test cases run in process by the harness (doctest 2.4 macros)");
    return 0;
  }
  if (options.list_test_cases || options.list_test_suites || options.count) return list(options);
  if (options.no_run) return 0;
  std::vector<std::string> args{program != nullptr ? program : "doctest"};
  if (options.help) {
    print_help();
    args.emplace_back("--help");
  }
  if (!options.reporters.empty() && options.reporters != "console" && options.reporters != "junit") {
    std::fprintf(stderr,
                 "error: doctest reporter \"%s\" is not available in process: use the harness's --format, or run "
                 "the doctest-built executable under harness-run\n",
                 options.reporters.c_str());
    return 101;
  }
  if (!options.out.empty()) {
    if (options.reporters != "junit") {
      std::fprintf(stderr, "error: --out needs --reporters=junit in process (the report goes to that file)\n");
      return 101;
    }
    ::setenv("XML_OUTPUT_FILE", options.out.c_str(), 1);
  }
  args.insert(args.end(), options.harness_args.begin(), options.harness_args.end());
  if (options.no_skip) args.emplace_back("--include-ignored");
  if (options.any_filter()) {
    // The harness selects by whole names what doctest's wildcards chose.
    std::vector<std::string> chosen;
    for (const TestCase& test : registered_cases())
      if (options.selects(test)) chosen.push_back(test.harness_name());
    args.emplace_back("--exact");
    if (chosen.empty()) {
      for (const TestCase& test : registered_cases()) args.push_back("--skip=" + test.harness_name());
    } else {
      args.emplace_back("--");
      args.insert(args.end(), chosen.begin(), chosen.end());
    }
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return entry::main_registered(static_cast<int>(args.size()), argv.data());
}

}  // namespace harness::doctest_layer

namespace doctest {

// A user's own main: Context context(argc, argv); context.setOption(...);
// int status = context.run(); if (context.shouldExit()) return status;
class Context {
 public:
  explicit Context(int argc = 0, const char* const* argv = nullptr) { applyCommandLine(argc, argv); }

  void applyCommandLine(int argc, const char* const* argv) {
    if (argc > 0 && argv != nullptr && argv[0] != nullptr) program_ = argv[0];
    for (int i = 1; i < argc && argv != nullptr; ++i) {
      const std::string_view arg = argv[i];
      // doctest_discover_tests passes an empty argument where it has no
      // JUnit option.
      if (arg.empty()) continue;
      if (!options_.parse(arg)) options_.harness_args.emplace_back(arg);
    }
  }
  void addFilter(const char* filter, const char* value) { options_.parse("--" + std::string(filter) + "=" + value); }
  void clearFilters() {
    for (auto* filters : {&options_.test_case, &options_.test_case_exclude, &options_.test_suite,
                          &options_.test_suite_exclude, &options_.source_file, &options_.source_file_exclude})
      filters->clear();
  }
  void setOption(const char* option, bool value) { setOption(option, value ? "true" : "false"); }
  void setOption(const char* option, int value) { setOption(option, std::to_string(value).c_str()); }
  void setOption(const char* option, const char* value) {
    const std::string arg = "--" + std::string(option) + "=" + value;
    if (!options_.parse(arg)) options_.harness_args.push_back(arg);
  }
  // Whether main should end after run(): a listing, the help, --exit or --no-run.
  bool shouldExit() { return options_.query() || options_.exit || options_.no_run; }
  void setAsDefaultForAssertsOutOfTestCases() {}

  int run() { return harness::doctest_layer::run(options_, program_.c_str()); }

 private:
  harness::doctest_layer::Options options_;
  std::string program_ = "doctest";
};

}  // namespace doctest
