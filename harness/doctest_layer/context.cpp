// doctest::Context: doctest's command line turned into a listing of its own
// or a run of the harness, whose own options pass through.
#include "harness/doctest_layer/context.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/doctest_layer/options.hpp"
#include "harness/doctest_layer/registry.hpp"
#include "harness/entry/registry.hpp"

namespace harness::doctest_layer {
namespace {

void print_rule() {
  std::puts("===============================================================================");
}

// doctest's own listing format, which CMake's doctest_discover_tests reads.
int list(const Options& options) {
  // doctest's order: file, line, template id; registration order after that
  // (std::stable_sort would do, but its buffer is deprecated under clang).
  std::vector<std::pair<const TestCase*, std::size_t>> order;
  // Keeps the tests the filters select, dropping skipped ones unless no_skip is set, and pairs
  // each with its registration index for the final tie-break.
  for (const TestCase& test : registered_cases())
    if (options.selects(test) && (options.no_skip || !test.m_skip)) order.emplace_back(&test, order.size());
  // E.g. a.cpp:42 with id 42001 comes after every case at a.cpp:41 and before a.cpp:42 with id
  // 42002, whatever order they registered in.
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
  // Suite names are taken once each, in first-seen sorted order; cases with an empty suite name
  // add nothing.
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
  // With only a count requested, one rule precedes the count line.
  if (!options.list_test_cases && !options.list_test_suites) print_rule();
  std::printf("[doctest] unskipped test cases passing the current filters: %zu\n", tests.size());
  if (options.list_test_suites)
    std::printf("[doctest] test suites with unskipped test cases passing the current filters: %zu\n", suites.size());
  return 0;
}

void print_help() {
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

}  // namespace

int run(const Options& options) {
  // A parse error wins over every other option and ends with 101.
  if (!options.error.empty()) {
    std::fprintf(stderr, "error: %s\n", options.error.c_str());
    return 101;
  }
  if (options.version) {
    std::puts("[doctest] doctest test cases run in process by the harness (doctest 2.4 macros)");
    return 0;
  }
  // Listings and counts return before no_run or a run is looked at, so -ltc --no-run still lists.
  if (options.list_test_cases || options.list_test_suites || options.count) return list(options);
  if (options.no_run) return 0;
  // args[0] is the program name, standing as argv[0] for the harness's main.
  std::vector<std::string> args{options.program};
  if (options.help) {
    print_help();
    // This argument goes on to the harness's main, so its own help follows doctest's.
    args.emplace_back("--help");
  }
  // Only console, junit or no reporter pass; junit on its own changes nothing unless --out names a
  // file.
  if (!options.reporters.empty() && options.reporters != "console" && options.reporters != "junit") {
    std::fprintf(stderr,
                 "error: doctest reporter \"%s\" is not available in process: use the harness's --format, or run "
                 "the doctest-built executable under harness-run\n",
                 options.reporters.c_str());
    return 101;
  }
  // The JUnit path is handed over through XML_OUTPUT_FILE, overwriting any value already set.
  if (!options.out.empty()) {
    if (options.reporters != "junit") {
      std::fprintf(stderr, "error: --out needs --reporters=junit in process (the report goes to that file)\n");
      return 101;
    }
    ::setenv("XML_OUTPUT_FILE", options.out.c_str(), 1);
  }
  args.insert(args.end(), options.harness_args.begin(), options.harness_args.end());
  // Skipped cases run only through the harness's --include-ignored.
  if (options.no_skip) args.emplace_back("--include-ignored");
  // Each selected case goes by its harness name after --, with --exact so that a name does not
  // also match longer ones.
  if (options.any_filter()) {
    // The harness selects by whole names what doctest's wildcards chose.
    std::vector<std::string> chosen;
    for (const TestCase& test : registered_cases())
      if (options.selects(test)) chosen.push_back(test.harness_name());
    args.emplace_back("--exact");
    // With nothing chosen there is no name to pass, so every registered case is given to --skip by
    // exact name instead.
    if (chosen.empty()) {
      for (const TestCase& test : registered_cases()) args.push_back("--skip=" + test.harness_name());
    } else {
      args.emplace_back("--");
      args.insert(args.end(), chosen.begin(), chosen.end());
    }
  }
  // doctest suites are many small tests, which persistent workers run
  // fastest; as under harness-run, the variable decides when it is set.
  if (std::getenv("HARNESS_REUSE_THREADS") == nullptr) ::setenv("HARNESS_REUSE_THREADS", "1", 1);
  // The pointers point into args' strings, which must stay alive and unmoved until main_registered
  // returns; like argv, the list ends with nullptr.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The flag is true only for the duration of the run.
  doctest::is_running_in_test = true;
  const int status = entry::main_registered(static_cast<int>(args.size()), argv.data());
  doctest::is_running_in_test = false;
  return status;
}

}  // namespace harness::doctest_layer

namespace doctest {

bool is_running_in_test = false;

// The command line is read at once; the defaults of 0 and nullptr read nothing.
Context::Context(int argc, const char* const* argv) : options_(new harness::doctest_layer::Options) {
  applyCommandLine(argc, argv);
}

Context::~Context() { delete options_; }

void Context::applyCommandLine(int argc, const char* const* argv) {
  // The program name is kept only when argv[0] exists; a later call replaces it.
  if (argc > 0 && argv != nullptr && argv[0] != nullptr) options_->program = argv[0];
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    const std::string_view arg = argv[i];
    // doctest_discover_tests passes an empty argument where it has no
    // JUnit option.
    if (arg.empty()) continue;
    // Anything doctest's options do not claim goes to the harness, in the order given.
    if (!options_->parse(arg)) options_->harness_args.emplace_back(arg);
  }
}

void Context::addFilter(const char* filter, const char* value) {
  // E.g. addFilter("test-case", "math*") parses as --test-case=math*; unlike with setOption, an
  // argument the parser rejects is dropped.
  options_->parse("--" + std::string(filter) + "=" + value);
}

void Context::clearFilters() {
  // Empties all six include and exclude lists; other options stay.
  for (auto* filters : {&options_->test_case, &options_->test_case_exclude, &options_->test_suite,
                        &options_->test_suite_exclude, &options_->source_file, &options_->source_file_exclude})
    filters->clear();
}

// E.g. setOption("no-skip", true) becomes --no-skip=true.
void Context::setOption(const char* option, bool value) { setOption(option, value ? "true" : "false"); }
void Context::setOption(const char* option, int value) { setOption(option, std::to_string(value).c_str()); }
void Context::setOption(const char* option, const char* value) {
  const std::string arg = "--" + std::string(option) + "=" + value;
  // Options the parser does not know reach the harness as --option=value.
  if (!options_->parse(arg)) options_->harness_args.push_back(arg);
}

// Besides whatever Options::query() reports, --exit and --no-run also tell main to return.
bool Context::shouldExit() { return options_->query() || options_->exit || options_->no_run; }

int Context::run() { return harness::doctest_layer::run(*options_); }

}  // namespace doctest
