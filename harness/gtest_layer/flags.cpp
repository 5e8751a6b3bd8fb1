// The entry: GoogleTest's flags (from the command line and GTEST_*
// variables) turned into the harness's options, the --gtest_list_tests
// listing, and the run with the suites' leftovers torn down at its end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/entry/death_child.hpp"
#include "harness/entry/process_args.hpp"
#include "harness/entry/registered.hpp"
#include "harness/entry/test_main.hpp"
#include "harness/gtest_layer/filter.hpp"
#include "harness/gtest_layer/runtime.hpp"
#include "harness/platform/env.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/system.hpp"

namespace testing {

// Set by InitGoogleTest and by the user's code before RUN_ALL_TESTS; read
// on the main thread only.
std::string FLAGS_gtest_filter = "*";
std::string FLAGS_gtest_output;
std::string FLAGS_gtest_color = "auto";
std::string FLAGS_gtest_death_test_style = "fast";
bool FLAGS_gtest_also_run_disabled_tests = false;
bool FLAGS_gtest_list_tests = false;
bool FLAGS_gtest_shuffle = false;
bool FLAGS_gtest_brief = false;
bool FLAGS_gtest_print_time = true;
bool FLAGS_gtest_catch_exceptions = true;
bool FLAGS_gtest_break_on_failure = false;
bool FLAGS_gtest_fail_fast = false;
std::int32_t FLAGS_gtest_repeat = 1;
std::int32_t FLAGS_gtest_random_seed = 0;

}  // namespace testing

namespace harness::gtest_layer {
namespace {

// The arguments InitGoogleTest left for the harness (owned by the main thread).
std::vector<std::string>& harness_args() {
  static auto* const args = new std::vector<std::string>;
  return *args;
}

bool flag_true(const std::string& value) { return value != "0" && value != "false" && value != "no" && value != "f"; }

[[noreturn]] void usage_error(const std::string& message) {
  (void)platform::stderr_write_all("error: " + message + "\n");
  platform::exit_process(101);
}

std::int32_t int_flag(const std::string& name, const std::string& value) {
  char* end = nullptr;
  const long parsed = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
    usage_error("--gtest_" + name + " takes a whole number, not `" + value + "`");
  return static_cast<std::int32_t>(parsed);
}

// Sets one flag by name; false when the name is not one of them.
bool set_flag(const std::string& name, const std::optional<std::string>& given) {
  using namespace testing;
  const std::string value = given.value_or("1");
  std::map<std::string, bool*> bools{{"also_run_disabled_tests", &FLAGS_gtest_also_run_disabled_tests},
                                     {"list_tests", &FLAGS_gtest_list_tests},
                                     {"shuffle", &FLAGS_gtest_shuffle},
                                     {"brief", &FLAGS_gtest_brief},
                                     {"print_time", &FLAGS_gtest_print_time},
                                     {"catch_exceptions", &FLAGS_gtest_catch_exceptions},
                                     {"break_on_failure", &FLAGS_gtest_break_on_failure},
                                     {"fail_fast", &FLAGS_gtest_fail_fast}};
  std::map<std::string, std::string*> texts{{"filter", &FLAGS_gtest_filter},
                                            {"output", &FLAGS_gtest_output},
                                            {"color", &FLAGS_gtest_color},
                                            {"death_test_style", &FLAGS_gtest_death_test_style}};
  if (auto it = bools.find(name); it != bools.end()) {
    *it->second = flag_true(value);
  } else if (auto text = texts.find(name); text != texts.end()) {
    *text->second = value;
  } else if (name == "repeat") {
    FLAGS_gtest_repeat = int_flag(name, value);
  } else if (name == "random_seed") {
    FLAGS_gtest_random_seed = int_flag(name, value);
  } else if (name == "throw_on_failure" || name == "stack_trace_depth" || name == "install_failure_signal_handler" ||
             name == "print_utf8" || name == "recreate_environments_when_repeating") {
    // Accepted for scripts that pass them; nothing here changes.
  } else {
    return false;
  }
  return true;
}

void read_environment() {
  for (const char* name : {"filter", "output", "color", "also_run_disabled_tests", "shuffle", "brief", "repeat",
                           "random_seed", "fail_fast", "death_test_style"}) {
    std::string variable = std::string("GTEST_") + name;
    for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (const char* value = std::getenv(variable.c_str())) set_flag(name, std::string(value));
  }
}

bool initialised = false;  // main thread only

void init(int* argc, char** argv) {
  initialised = true;
  read_environment();
  auto& rest = harness_args();
  rest.clear();
  int kept = argc != nullptr && *argc > 0 ? 1 : 0;
  if (kept == 1) rest.emplace_back(argv[0]);
  for (int i = 1; argc != nullptr && i < *argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--gtest_")) {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(8, equals == std::string::npos ? std::string::npos : equals - 8);
      const std::optional<std::string> value =
          equals == std::string::npos ? std::nullopt : std::optional<std::string>(arg.substr(equals + 1));
      if (set_flag(name, value)) continue;
      usage_error("unknown GoogleTest flag `" + arg + "`");
    }
    rest.push_back(arg);
    argv[kept++] = argv[i];
  }
  if (argc != nullptr) {
    *argc = kept;
    argv[kept] = nullptr;
  }
}

// The name the filter sees: Suite.Name for the layer's tests, the first
// "::" turned into "." for the harness's own.
std::string gtest_name(std::string_view harness_name, const Registered* ours) {
  if (ours != nullptr) return ours->recipe.suite + "." + ours->recipe.name;
  std::string text(harness_name);
  if (const std::size_t at = text.find("::"); at != std::string::npos) text.replace(at, 2, ".");
  return text;
}

// GoogleTest's own listing: "Suite." lines, then "  Name" lines, with the
// type or value parameter as a comment. GoogleTest registers the
// value-parameterised tests (and its verification tests) when the run
// starts, after all others: they come last.
void list_tests() {
  std::vector<const Registered*> listed;
  for (const Registered* test : registered())
    if (test->recipe.param == nullptr) listed.push_back(test);
  for (const Registered* test : registered())
    if (test->recipe.param != nullptr) listed.push_back(test);
  std::vector<std::string> order;
  std::map<std::string, std::vector<const Registered*>> by_suite;
  for (const Registered* test : listed) {
    if (!filter_matches(testing::FLAGS_gtest_filter, test->recipe.suite + "." + test->recipe.name)) continue;
    auto& slot = by_suite[test->recipe.suite];
    if (slot.empty()) order.push_back(test->recipe.suite);
    slot.push_back(test);
  }
  std::string out;
  for (const std::string& suite : order) {
    const auto& members = by_suite[suite];
    out += suite + ".";
    if (!members.front()->recipe.type_param.empty()) out += "  # TypeParam = " + members.front()->recipe.type_param;
    out += "\n";
    for (const Registered* test : members) {
      out += "  " + test->recipe.name;
      if (!test->recipe.value_param.empty()) out += "  # GetParam() = " + test->recipe.value_param;
      out += "\n";
    }
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

// The harness's options for the flags that have one.
std::vector<std::string> translated_args() {
  using namespace testing;
  std::vector<std::string> args = harness_args();
  if (args.empty()) args.emplace_back("gtest");
  bool unstable = false;
  const auto need_unstable = [&] {
    if (unstable) return;
    unstable = true;
    // The harness asks for this before its unstable options; a GoogleTest
    // flag that needs one is a choice the user already made.
    ::setenv("ZIMBEL_BOOTSTRAP", "1", 1);
    args.emplace_back("-Z");
    args.emplace_back("unstable-options");
  };
  if (FLAGS_gtest_color == "yes" || FLAGS_gtest_color == "true" || FLAGS_gtest_color == "t" || FLAGS_gtest_color == "1") {
    args.insert(args.begin() + 1, {"--color", "always"});
  } else if (FLAGS_gtest_color == "no" || FLAGS_gtest_color == "false" || FLAGS_gtest_color == "f" ||
             FLAGS_gtest_color == "0") {
    args.insert(args.begin() + 1, {"--color", "never"});
  }
  if (FLAGS_gtest_brief) args.insert(args.begin() + 1, "--quiet");
  if (!FLAGS_gtest_output.empty()) {
    std::string path = FLAGS_gtest_output;
    if (!path.starts_with("xml")) usage_error("--gtest_output supports xml:PATH only, not `" + path + "`");
    path = path.size() > 4 && path[3] == ':' ? path.substr(4) : "";
    if (path.empty()) path = "test_detail.xml";
    if (path.ends_with("/")) path += "test_detail.xml";
    ::setenv("XML_OUTPUT_FILE", path.c_str(), 1);
  }
  if (FLAGS_gtest_repeat < 0) usage_error("--gtest_repeat must not be negative here: the harness repeats a set number of times");
  if (FLAGS_gtest_repeat == 0) ::setenv("HARNESS_NO_TESTS", "ok", 1);
  if (FLAGS_gtest_repeat > 1) ::setenv("HARNESS_REPEAT", std::to_string(FLAGS_gtest_repeat).c_str(), 1);
  if (FLAGS_gtest_shuffle) {
    need_unstable();
    if (FLAGS_gtest_random_seed != 0) {
      args.emplace_back("--shuffle-seed");
      args.emplace_back(std::to_string(FLAGS_gtest_random_seed));
    } else {
      args.emplace_back("--shuffle");
    }
  }
  if (FLAGS_gtest_fail_fast) {
    need_unstable();
    args.emplace_back("--fail-fast");
  }
  return args;
}

int run() {
  add_verification_tests();
  entry::run_death_child_if_asked(entry::registered_tests());
  if (!initialised) init(nullptr, nullptr);
  if (testing::FLAGS_gtest_list_tests) {
    list_tests();
    return 0;
  }
  // The harness gives its tests sorted by name; sorted the same way, the
  // layer's pair with them in one walk.
  std::vector<const Registered*> ours(registered().begin(), registered().end());
  std::sort(ours.begin(), ours.end(),
            [](const Registered* a, const Registered* b) { return a->harness_name < b->harness_name; });
  auto all = entry::take_registered_tests();
  const std::string duplicates = entry::duplicate_names(std::span<const model::TestDescAndFn>(all));
  if (!duplicates.empty()) usage_error("test names must be unique; registered more than once:\n" + duplicates);
  const bool every = testing::FLAGS_gtest_filter == "*";
  std::vector<const Registered*> started;
  started.reserve(ours.size());
  auto mine = ours.begin();
  std::size_t kept = 0;  // the selected tests are moved to the front of `all`
  for (auto& test : all) {
    const std::string_view name = test.desc.name.as_slice();
    while (mine != ours.end() && std::string_view((*mine)->harness_name) < name) ++mine;
    const Registered* layer_test = mine != ours.end() && (*mine)->harness_name == name ? *mine : nullptr;
    if (!every && !filter_matches(testing::FLAGS_gtest_filter, gtest_name(name, layer_test))) continue;
    if (layer_test != nullptr) {
      if (testing::FLAGS_gtest_also_run_disabled_tests) test.desc.ignore = false;
      if (!test.desc.ignore) started.push_back(layer_test);
    }
    if (&all[kept] != &test) all[kept] = std::move(test);
    ++kept;
  }
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(kept), all.end());
  std::vector<model::TestDescAndFn> selected = std::move(all);
  plan_suites(started);
  const auto args = translated_args();
  if (testing::FLAGS_gtest_repeat == 0) selected.clear();
  // GoogleTest suites are many small tests, which persistent workers run
  // fastest; as under harness-run, the variable decides when it is set.
  if (!platform::env_var("HARNESS_REUSE_THREADS")) ::setenv("HARNESS_REUSE_THREADS", "1", 1);
  bool clean = true;
  const int status = platform::run_main([&] {
    entry::test_main_with_exit_callback(args, std::move(selected), std::nullopt,
                                        [&clean] { clean = tear_down_leftovers() && clean; });
  });
  if (status != 0) return status;
  return clean ? 0 : 101;
}

}  // namespace

int run_all_tests() { return run(); }

}  // namespace harness::gtest_layer

void testing::InitGoogleTest(int* argc, char** argv) { harness::gtest_layer::init(argc, argv); }
void testing::InitGoogleTest() { harness::gtest_layer::init(nullptr, nullptr); }
