// Catch::Session's command line: Catch2's options read, name and tag
// patterns matched, listings printed as Catch2 prints them, and the rest
// handed to the harness's own main.
#include "harness/catch2_layer/session.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <set>

#include "harness/catch2_layer/test_filter.hpp"
#include "harness/entry/registry.hpp"

namespace Catch {
namespace {

using harness::catch2_layer::TestEntry;

// For example plural(1, "tag") gives "1 tag", while 0 and 3 take the plural, as in "0 tags" and "3
// test cases".
std::string plural(std::size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Tags {"a", ".b"} give "[a][.b]"; a test with no tags gives an empty string, and list_tests then
// prints no tag line.
std::string tag_text(const TestEntry& test) {
  std::string text;
  for (const std::string& tag : test.tags.spelled) text += "[" + tag + "]";
  return text;
}

}  // namespace

// Arguments that do not start with '-', empty ones and all after "--" are test filters. Only long
// options may carry "=value"; the others take the next argument. The first error ends parsing with
// its status.
int Session::applyCommandLine(int argc, const char* const* argv) {
  if (argc > 0 && argv[0] != nullptr) data_.processName = argv[0];
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The empty check comes first, so arg[0] is read only when the argument has a character.
    if (only_filters_ || arg.empty() || arg[0] != '-') {
      data_.testsOrTags.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_filters_ = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool has_value = false;
    const std::size_t equals = arg.find('=');
    // The "--" prefix is required for a split, so "-o=x" stays one name and is rejected as
    // unsupported.
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      has_value = true;
    }
    // When no value was given inline, the lambda takes the next argument and advances i, so the
    // loop does not read that argument again; it returns false when none is left.
    const auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (name == "-h" || name == "-?" || name == "--help") {
      data_.showHelp = true;
    } else if (name == "-l" || name == "--list-tests") {
      data_.listTests = true;
    } else if (name == "--list-test-names-only") {
      data_.listTestNamesOnly = true;
    } else if (name == "-t" || name == "--list-tags") {
      data_.listTags = true;
    } else if (name == "--list-reporters") {
      data_.listReporters = true;
    } else if (name == "-r" || name == "--reporter" || name == "-o" || name == "--out" || name == "--rng-seed" ||
               name == "--order" || name == "--use-colour" || name == "-v" || name == "--verbosity") {
      if (!take_value()) return error("option " + name + " needs a value");
      if (const int status = apply_valued(name, value); status != 0) return status;
    } else if (is_harness_option(name)) {
      exact_ = exact_ || name == "--exact";
      harness_args_.push_back(arg);
      if (harness_option_takes_value(name) && !has_value) {
        if (i + 1 >= argc) return error("option " + name + " needs a value");
        harness_args_.push_back(argv[++i]);
      }
    } else {
      return error("option " + name +
                   " is not supported when Catch2 tests run in the harness; run the Catch2 build of this suite "
                   "under harness-run instead");
    }
  }
  return 0;
}

// Help wins over everything else. Then come the seed, the filters and the listings, and only after
// these is the harness's argument list built.
int Session::run() {
  if (data_.showHelp) {
    show_help();
    return 0;
  }
  // The seed is set here, before any test runs, because rng_seed is read without a lock
  // afterwards.
  harness::catch2_layer::rng_seed() = data_.rngSeed;
  harness::catch2_layer::TestFilter filter;
  // With the harness's --exact the arguments are exact names, as
  // harness_discover_tests gives them, not test filters.
  if (!exact_) {
    for (const std::string& arg : data_.testsOrTags)
      if (!filter.add(arg)) return error("invalid test filter: " + arg);
  }
  // selected keeps registration order because test_entries is walked in order.
  std::vector<const TestEntry*> selected;
  for (const TestEntry& test : harness::catch2_layer::test_entries())
    if (filter.selects(test)) selected.push_back(&test);
  if (data_.listReporters) return list_reporters();
  // The status is the sum of the listed items: for example, -l over 3 tests together with -t over
  // 2 tags returns 5.
  if (data_.listTests || data_.listTestNamesOnly || data_.listTags) {
    int listed = 0;
    if (data_.listTests) listed += list_tests(selected, filter.empty());
    if (data_.listTestNamesOnly) listed += list_names(selected);
    if (data_.listTags) listed += list_tags(selected, filter.empty());
    return listed;
  }

  // The harness's argv[0] is the process name, or "tests" when none was read.
  std::vector<std::string> args{data_.processName.empty() ? std::string("tests") : data_.processName};
  if (data_.reporterName == "junit") {
    if (data_.outputFilename.empty())
      return error("-r junit needs -o PATH: the report goes to that file, the console keeps its own");
    // The harness writes its JUnit report where this variable says.
    ::setenv("XML_OUTPUT_FILE", data_.outputFilename.c_str(), 1);
  } else if (data_.reporterName == "compact") {
    // Compact is mapped to the harness's quiet output.
    args.push_back("-q");
  } else if (data_.reporterName != "console") {
    return error("reporter " + data_.reporterName +
                 " is not available in the harness (console, compact and junit are); run the Catch2 build of "
                 "this suite under harness-run for it");
  }
  // This is checked after the reporter, so "-r junit" without -o gets the junit error first.
  if (!data_.outputFilename.empty() && data_.reporterName != "junit")
    return error("-o PATH goes with -r junit: the console report stays on standard output");
  args.insert(args.end(), harness_args_.begin(), harness_args_.end());
  // With --exact the arguments follow "--" unchanged, so a name that begins with '-' is not read
  // as an option.
  if (exact_) {
    args.push_back("--");
    args.insert(args.end(), data_.testsOrTags.begin(), data_.testsOrTags.end());
  } else if (!filter.empty()) {
    // When any selected test is hidden, and so registered as ignored, --include-ignored is added;
    // exact names are passed either way.
    bool hidden = false;
    for (const TestEntry* test : selected) hidden = hidden || test->tags.hidden;
    if (hidden) args.push_back("--include-ignored");
    args.push_back("--exact");
    args.push_back("--");
    for (const TestEntry* test : selected) args.push_back(test->name);
    // A filter that matches nothing must select nothing: its text, as an
    // exact name, names no test.
    if (selected.empty()) {
      std::cerr << "No test cases matched '" << filter_text() << "'\n";
      args.push_back(filter_text());
    }
  }
  // Catch2 suites are many small tests, which persistent workers run
  // fastest; as with harness-run, the variable decides when it is set.
  if (std::getenv("HARNESS_REUSE_THREADS") == nullptr) ::setenv("HARNESS_REUSE_THREADS", "1", 1);
  // The pointers point into `args`, which lives past the call, and the list ends with a null
  // pointer as argv does.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return harness::entry::main_registered(static_cast<int>(args.size()), argv.data());
}

// Every caller returns this 1 directly as the exit status.
int Session::error(const std::string& message) {
  std::cerr << "error: " << message << "\n";
  return 1;
}

// Only the names that applyCommandLine routes here arrive, so the final else handles -v and
// --verbosity.
int Session::apply_valued(const std::string& name, const std::string& value) {
  if (name == "-r" || name == "--reporter") {
    data_.reporterName = value;
  } else if (name == "-o" || name == "--out") {
    data_.outputFilename = value;
  } else if (name == "--rng-seed") {
    // With "time", the seed is the current time converted to unsigned int.
    if (value == "time") {
      data_.rngSeed = static_cast<unsigned int>(std::time(nullptr));
    } else {
      char* end = nullptr;
      const unsigned long seed = std::strtoul(value.c_str(), &end, 10);
      // strtoul must consume the whole text: "42" gives 42, while "42x" and "" are errors.
      if (value.empty() || *end != '\0') return error("--rng-seed takes `time` or a number, not " + value);
      data_.rngSeed = static_cast<unsigned int>(seed);
    }
  } else if (name == "--order") {
    // The harness runs tests in name order; decl and lex are accepted as
    // asking for a fixed order.
    if (value != "decl" && value != "lex")
      return error("--order " + value + " is not supported; the harness's -Z unstable-options --shuffle shuffles");
  } else if (name == "--use-colour") {
    // yes, no and auto become the harness's --color always, never and auto, passed on as two
    // arguments.
    const char* colour = value == "yes" ? "always" : value == "no" ? "never" : value == "auto" ? "auto" : nullptr;
    if (colour == nullptr) return error("--use-colour takes yes, no or auto, not " + value);
    harness_args_.push_back("--color");
    harness_args_.push_back(colour);
  } else {
    if (value == "quiet") {
      data_.verbosity = Verbosity::Quiet;
    } else if (value == "normal") {
      data_.verbosity = Verbosity::Normal;
    } else if (value == "high") {
      data_.verbosity = Verbosity::High;
    } else {
      return error("--verbosity takes quiet, normal or high, not " + value);
    }
  }
  return 0;
}

// These options take the next argument as their value unless it was written after '='.
bool Session::harness_option_takes_value(const std::string& name) {
  static const char* const valued[] = {"--logfile", "--test-threads", "--skip", "--color",
                                       "--format",  "-Z",             "--shuffle-seed"};
  return std::any_of(std::begin(valued), std::end(valued), [&](const char* v) { return name == v; });
}

bool Session::is_harness_option(const std::string& name) {
  static const char* const flags[] = {"--include-ignored", "--ignored",     "--force-run-in-process",
                                      "--exclude-should-panic", "--test", "--bench", "--list", "--fail-fast",
                                      "--no-capture", "--nocapture", "-q", "--quiet", "--exact",
                                      "--show-output", "--report-time", "--ensure-time", "--shuffle"};
  // Valued options count as harness options too, so they need to be listed only once.
  return harness_option_takes_value(name) ||
         std::any_of(std::begin(flags), std::end(flags), [&](const char* f) { return name == f; });
}

// The filters are joined with single spaces, for example {"a*", "[x]"} gives "a* [x]".
std::string Session::filter_text() const {
  std::string text;
  for (const std::string& arg : data_.testsOrTags) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// `all` is true when no filter was given, and it picks the header and the footer wording. High
// verbosity adds the place and "(NO DESCRIPTION)". The return value is the number of tests listed.
int Session::list_tests(const std::vector<const TestEntry*>& tests, bool all) const {
  std::cout << (all ? "All available test cases:\n" : "Matching test cases:\n");
  for (const TestEntry* test : tests) {
    std::cout << "  " << test->name << "\n";
    if (data_.verbosity == Verbosity::High)
      std::cout << "    " << test->where.file_name() << ":" << test->where.line() << "\n    (NO DESCRIPTION)\n";
    const std::string tags = tag_text(*test);
    if (!tags.empty()) std::cout << "      " << tags << "\n";
  }
  std::cout << (all ? plural(tests.size(), "test case") : plural(tests.size(), "matching test case")) << "\n\n";
  return static_cast<int>(tests.size());
}

int Session::list_names(const std::vector<const TestEntry*>& tests) const {
  for (const TestEntry* test : tests) {
    // A name that starts with '#' is printed in double quotes; other names are printed bare.
    if (!test->name.empty() && test->name[0] == '#') {
      std::cout << '"' << test->name << '"';
    } else {
      std::cout << test->name;
    }
    if (data_.verbosity == Verbosity::High)
      std::cout << "\t@" << test->where.file_name() << ":" << test->where.line();
    std::cout << "\n";
  }
  return static_cast<int>(tests.size());
}

// Tags are grouped by lower case, and each group keeps its distinct spellings in a sorted set.
// This relies on spelled and lowered being parallel and of equal length. For example, [Fast] on
// one test and [fast] on another give "   2  [Fast][fast]".
int Session::list_tags(const std::vector<const TestEntry*>& tests, bool all) {
  struct TagInfo {
    std::set<std::string> spellings;
    std::size_t count = 0;
  };
  std::map<std::string, TagInfo> tags;  // by lower case
  for (const TestEntry* test : tests) {
    for (std::size_t i = 0; i < test->tags.lowered.size(); ++i) {
      TagInfo& info = tags[test->tags.lowered[i]];
      info.spellings.insert(test->tags.spelled[i]);
      ++info.count;
    }
  }
  std::cout << (all ? "All available tags:\n" : "Tags for matching test cases:\n");
  for (const auto& entry : tags) {
    const std::string count = std::to_string(entry.second.count);
    // The count is right-aligned to two characters: "2" becomes " 2", and "100" gets no padding.
    std::cout << "  " << std::string(count.size() < 2 ? 2 - count.size() : 0, ' ') << count << "  ";
    for (const std::string& spelling : entry.second.spellings) std::cout << "[" << spelling << "]";
    std::cout << "\n";
  }
  std::cout << plural(tags.size(), "tag") << "\n\n";
  return static_cast<int>(tags.size());
}

int Session::list_reporters() {
  std::cout << "Available reporters:\n"
               "  compact:  the harness's terse report\n"
               "  console:  the harness's pretty report\n"
               "  junit:    the harness's JUnit report, to the file -o names\n\n";
  // The status is the number of reporters listed above.
  return 3;
}

// The help text lists only the Catch2 options that applyCommandLine handles itself.
void Session::show_help() {
  std::cout << "Catch2 tests running in the harness.\n\n"
               "usage: <tests> [<test filter> ...] [options]\n\n"
               "Catch2 options:\n"
               "  -l, --list-tests             list the tests the filters select\n"
               "      --list-test-names-only   list their names only\n"
               "  -t, --list-tags              list their tags\n"
               "      --list-reporters         list the reporters\n"
               "  -r, --reporter <name>        console (default), compact, or junit with -o\n"
               "  -o, --out <path>             where -r junit writes its report\n"
               "      --rng-seed <time|n>      the seed of random generators (default 0)\n"
               "      --order <decl|lex>       accepted; tests run in name order\n"
               "      --use-colour <yes|no|auto>\n"
               "  -v, --verbosity <quiet|normal|high>  (listings)\n\n"
               "Test filters: names (with * at either end), [tags], ~exclusions; `,` means or.\n"
               "The harness's own options are accepted too; `--help` of a harness runner lists them.\n";
}

}  // namespace Catch
