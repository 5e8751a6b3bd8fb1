// Registration of the layer's tests with the harness, and how one runs: the
// environments and its suite set up first (once, whichever worker gets
// there), then the fixture, then the suite torn down after its last test.
#include "harness/gtest_layer/runtime.hpp"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>

#include "harness/check/death_child.hpp"
#include "harness/check/skip.hpp"
#include "harness/entry/registry.hpp"
#include "harness/gtest_layer/state.hpp"
#include "harness/gtest_layer/typed.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/stdio.hpp"

namespace harness::gtest_layer {

// Friend of testing::Test, so it can call the fixture's private TestBody and its protected SetUp
// and TearDown.
struct Runner {
  static void set_up(testing::Test& test) { test.SetUp(); }
  static void body(testing::Test& test) { test.TestBody(); }
  static void tear_down(testing::Test& test) { test.TearDown(); }
};

namespace {

// A process started to run one test (child-process mode, a death check's
// child) sets its suite up and tears it down around that test. Read before
// main, when the harness clears the variables.
const bool single_test_process =
    std::getenv("__VREK_TEST_INVOKE") != nullptr || std::getenv(check::kDeathTestVariable) != nullptr;

// Filled during static initialisation, read-only afterwards.
std::vector<Registered*>& tests() {
  // Created on first use, so a registration from any translation unit's static initialiser finds
  // it ready; never deleted, so it outlives static destructors.
  static auto* const all = new std::vector<Registered*>;
  return *all;
}

// Registration runs on one thread (static initialisation, then main):
// no lock. A suite's tests usually come one after another, so the last
// suite is tried first.
Suite& suite_named(const std::string& name, const SuiteHooks& hooks) {
  static auto* const suites = new std::map<std::string, std::unique_ptr<Suite>>;
  static Suite* last = nullptr;
  if (last != nullptr && last->name == name) return *last;
  // A new name gets an empty slot from operator[]; the first test registered under a name fixes
  // the suite's hooks, and later tests of that suite reuse them.
  auto& slot = (*suites)[name];
  if (!slot) {
    slot = std::make_unique<Suite>();
    slot->name = name;
    slot->hooks = hooks;
  }
  last = slot.get();
  return *slot;
}

bool disabled_part(std::string_view part) {
  return part.starts_with("DISABLED_") || part.find("/DISABLED_") != std::string_view::npos;
}

// Environments: added before the run, set up by the first test that starts.
struct Environments {
  // Set up without failures or a skip: a test need not take the lock.
  std::atomic<bool> up_clean{false};
  std::mutex mutex;  // guards every field below
  std::vector<std::unique_ptr<testing::Environment>> all;
  bool set_up = false;
  std::vector<std::string> failures;
  bool skipped = false;
  std::string skip_reason;
};

Environments& environments() {
  static auto* const envs = new Environments;
  return *envs;
}

// Runs set-up or tear-down code whose failures belong to no one test.
void run_captured(const std::function<void()>& code, Capture& capture) {
  // report() sends failures into the installed Capture instead of the running test; the previous
  // Capture is restored on every way out.
  Capture* const previous = std::exchange(current_capture(), &capture);
  try {
    // A fatal failure has already pushed its text into the capture before throwing SetUpAborted,
    // so that handler adds nothing.
    code();
  } catch (const SetUpAborted&) {
  } catch (const check::detail::Skipped& skip) {
    capture.skipped = true;
    capture.skip_reason = skip.reason;
  } catch (const platform::Panic& panic) {
    capture.failures.push_back(panic.message());
  } catch (const std::exception& error) {
    capture.failures.push_back(std::string("threw an exception: ") + error.what());
  } catch (abi::__forced_unwind&) {
    // Thread cancellation unwinds with __forced_unwind, which must be rethrown; the catch-all
    // below would otherwise swallow it.
    current_capture() = previous;
    throw;
  } catch (...) {
    capture.failures.push_back("threw an exception of an unknown type");
  }
  current_capture() = previous;
}

void report_all(const std::string& what, const std::vector<std::string>& failures, const support::SourcePlace& where) {
  for (const std::string& failure : failures)
    check::report_failure(where, what + " failed:\n  " + failure, check::Severity::Check);
}

void environments_up(const support::SourcePlace& where) {
  auto& envs = environments();
  // Acquire pairs with the release store below, so a test that sees up_clean also sees the
  // environments' finished set-up.
  if (envs.up_clean.load(std::memory_order_acquire)) return;
  std::unique_lock lock(envs.mutex);
  // Only the first test to get here runs SetUp; later ones replay the stored outcome, so every
  // test started after a failed set-up reports those failures or skips.
  if (!envs.set_up) {
    envs.set_up = true;
    Capture capture;
    for (auto& env : envs.all) run_captured([&] { env->SetUp(); }, capture);
    envs.failures = std::move(capture.failures);
    envs.skipped = capture.skipped;
    envs.skip_reason = std::move(capture.skip_reason);
    // A process that runs one test tears the environments down after it.
    if (!single_test_process && envs.failures.empty() && !envs.skipped)
      envs.up_clean.store(true, std::memory_order_release);
  }
  // Copied under the lock and reported after unlocking, so other workers are not held while this
  // one reports.
  const auto failures = envs.failures;
  const bool skipped = envs.skipped;
  const std::string reason = envs.skip_reason;
  lock.unlock();
  report_all("Environment::SetUp", failures, where);
  // A failure outweighs a skip: the test fails instead of being skipped.
  if (skipped && failures.empty()) check::detail::skip_now(where, reason);
}

std::vector<std::string> environments_down() {
  auto& envs = environments();
  std::lock_guard lock(envs.mutex);
  if (!envs.set_up) return {};
  envs.set_up = false;
  envs.up_clean.store(false, std::memory_order_release);
  Capture capture;
  // Torn down in the reverse of the order they were added.
  for (auto it = envs.all.rbegin(); it != envs.all.rend(); ++it) run_captured([&] { (*it)->TearDown(); }, capture);
  return std::move(capture.failures);
}

void suite_up(Suite& suite, const support::SourcePlace& where) {
  if (suite.up_clean.load(std::memory_order_acquire)) return;
  std::unique_lock lock(suite.mutex);
  if (!suite.set_up) {
    suite.set_up = true;
    // remaining counts finished tests down from the plan; a single-test process plans one, so its
    // only test tears the suite down.
    suite.remaining = single_test_process ? 1 : suite.planned;
    Capture capture;
    run_captured(suite.hooks.set_up, capture);
    suite.failures = std::move(capture.failures);
    suite.skipped = capture.skipped;
    suite.skip_reason = std::move(capture.skip_reason);
    // Left false after failures or a skip, so each later test takes the lock and reports them
    // again.
    if (suite.failures.empty() && !suite.skipped) suite.up_clean.store(true, std::memory_order_release);
  }
  const auto failures = suite.failures;
  const bool skipped = suite.skipped;
  const std::string reason = suite.skip_reason;
  lock.unlock();
  report_all("SetUpTestSuite of " + suite.name, failures, where);
  if (skipped && failures.empty()) check::detail::skip_now(where, reason);
}

// After the suite's last planned test: TearDownTestSuite, whose failures
// are this test's.
void suite_down(Suite& suite) {
  std::lock_guard lock(suite.mutex);
  // Counts this test out, and the test that brings the count to zero tears down: with planned 3,
  // the third finisher does. A count already at 0 has nothing left to count.
  if (!suite.set_up || suite.remaining == 0 || --suite.remaining > 0) return;
  suite.set_up = false;
  suite.up_clean.store(false, std::memory_order_release);
  // Called directly rather than through run_captured, and under the lock, so no other test of the
  // suite can set it up again meanwhile.
  suite.hooks.tear_down();
}

// The first exception, from construction, SetUp or the body, is kept; TearDown still runs on any
// fixture that was built, and the fixture is destroyed before the exception is rethrown.
void run_fixture(const Registered& test) {
  std::exception_ptr error;
  std::unique_ptr<testing::Test> fixture;
  try {
    fixture.reset(test.recipe.make());
    Runner::set_up(*fixture);
    Runner::body(*fixture);
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    error = std::current_exception();
  }
  if (fixture) {
    try {
      Runner::tear_down(*fixture);
    } catch (abi::__forced_unwind&) {
      throw;
    } catch (...) {
      // A TearDown exception is kept only when nothing threw earlier.
      if (!error) error = std::current_exception();
    }
  }
  fixture.reset();
  if (error) std::rethrow_exception(error);
}

void run_registered(const void* context) {
  auto& test = *static_cast<Registered*>(const_cast<void*>(context));
  // Installs this test's TestState on the thread and restores the previous one when run_registered
  // leaves.
  const CurrentTest current(test.recipe);
  const support::SourcePlace& where = test.recipe.where;
  // Set only once environments_up has returned, so a test stopped by the environments' failure or
  // skip does not count itself out of a suite that another test may have set up.
  bool suite_entered = false;
  try {
    environments_up(where);
    suite_entered = true;
    suite_up(*test.suite, where);
    run_fixture(test);
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    if (suite_entered) suite_down(*test.suite);
    // A single-test process tears its environments down even when the test failed; their failures
    // are dropped in favour of the test's own exception.
    if (single_test_process) (void)environments_down();
    throw;
  }
  suite_down(*test.suite);
  if (single_test_process) report_all("Environment::TearDown", environments_down(), where);
}

}  // namespace

const std::vector<Registered*>& registered() { return tests(); }

int register_test(TestRecipe recipe) {
  auto* test = new Registered{std::move(recipe), {}, nullptr, false};
  test->harness_name = test->recipe.suite + "::" + test->recipe.name;
  test->suite = &suite_named(test->recipe.suite, test->recipe.hooks);
  test->disabled = disabled_part(test->recipe.suite) || disabled_part(test->recipe.name);
  // Disabled tests are left out of the default plan; plan_suites recounts once the started tests
  // are known.
  if (!test->disabled) ++test->suite->planned;
  tests().push_back(test);
  entry::TestAttrs attrs;
  attrs.ignore = test->disabled;
  entry::detail::register_case(test->harness_name, &run_registered, test, test->recipe.where, attrs);
  return 0;
}

void plan_suites(const std::vector<const Registered*>& started) {
  // Reset, then counted from the tests actually started: a filter starting 2 of a suite's 5 tests
  // sets its planned to 2.
  for (Registered* test : tests()) test->suite->planned = 0;
  for (const Registered* test : started) ++test->suite->planned;
}

bool tear_down_leftovers() {
  bool clean = true;
  const auto write = [&clean](const std::string& what, const std::vector<std::string>& failures) {
    for (const std::string& failure : failures) {
      clean = false;
      (void)platform::stderr_write_all("error: " + what + " failed:\n  " + failure + "\n");
    }
  };
  // Walks tests, not suites; a suite shared by several tests is torn down at its first visit and
  // passed over afterwards because set_up is then false.
  for (Registered* test : tests()) {
    Suite& suite = *test->suite;
    std::lock_guard lock(suite.mutex);
    if (!suite.set_up) continue;
    suite.set_up = false;
    suite.up_clean.store(false, std::memory_order_release);
    Capture capture;
    run_captured(suite.hooks.tear_down, capture);
    write("TearDownTestSuite of " + suite.name, capture.failures);
  }
  // Environments come down after every leftover suite.
  write("Environment::TearDown", environments_down());
  return clean;
}

}  // namespace harness::gtest_layer

testing::Environment* testing::AddGlobalTestEnvironment(Environment* env) {
  auto& envs = harness::gtest_layer::environments();
  std::lock_guard lock(envs.mutex);
  envs.all.emplace_back(env);
  return env;
}

std::string harness::gtest_layer::listed_type_name(const std::type_info& type) {
  int status = 0;
  char* const readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the mangled name when demangling fails; freeing a null pointer does nothing.
  std::string name = status == 0 && readable != nullptr ? readable : type.name();
  std::free(readable);
  constexpr std::string_view versioned = "std::__";
  if (name.starts_with(versioned)) {
    const std::size_t end = name.find("::", versioned.size());
    // Drops the library's inline namespace: for "std::__1::vector<int>", "::" is found at 8 and 5
    // characters are erased from 3, giving "std::vector<int>".
    if (end != std::string::npos) name.erase(3, end - 3);
  }
  return name;
}

std::vector<std::string> harness::gtest_layer::split_names(const char* names) {
  std::vector<std::string> out;
  std::string current;
  const auto flush = [&] {
    const std::size_t first = current.find_first_not_of(" \t\n");
    const std::size_t last = current.find_last_not_of(" \t\n");
    // Each part is trimmed of spaces, tabs and newlines; an all-blank part stays as an empty name.
    out.push_back(first == std::string::npos ? std::string() : current.substr(first, last - first + 1));
    current.clear();
  };
  for (const char* c = names; *c != '\0'; ++c) {
    if (*c == ',') {
      flush();
    } else {
      current += *c;
    }
  }
  // The last part has no comma after it, so "a, b" yields "a" and "b", and an empty list yields
  // one empty name.
  flush();
  return out;
}
