// The registry of doctest test cases and the run of a decorated test, which
// doctest judges as a whole (may_fail, should_fail, expected_failures,
// timeout).
#include "harness/doctest_layer/registry.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "harness/check/report.hpp"
#include "harness/check/test_body.hpp"
#include "harness/doctest_layer/failed_asserts.hpp"
#include "harness/entry/registry.hpp"
#include "harness/platform/panic.hpp"

namespace harness::doctest_layer {
namespace {

struct RuntimeEntry {
  RuntimeTranslator translate;
  AnyFunction function;
};

// doctest::registerExceptionTranslator's entries; `mutex` guards `entries`
// (a test may add one while others describe exceptions).
struct RuntimeTranslators {
  std::mutex mutex;
  std::vector<RuntimeEntry> entries;
};

RuntimeTranslators& runtime_translators() {
  static auto* const all = new RuntimeTranslators;  // never destroyed: threads may outlive main
  return *all;
}

bool try_runtime_translators(std::string& out) {
  RuntimeTranslators& all = runtime_translators();
  std::vector<RuntimeEntry> entries;
  {
    const std::lock_guard lock(all.mutex);
    entries = all.entries;
  }
  for (const RuntimeEntry& entry : entries)
    if (entry.translate(out, entry.function)) return true;
  return false;
}

// The checks' list of translators is settled at static initialisation: the
// run-time ones join it through this one entry.
const int runtime_hook = (check::detail::add_exception_translator(&try_runtime_translators), 0);

// Owner: register_test, at static initialisation; read-only once main
// runs, so unlocked.
std::deque<TestCase>& cases() {
  static std::deque<TestCase> registered;
  return registered;
}

void call_case(const void* context) { static_cast<const TestCase*>(context)->m_test(); }

// A decorated test runs all its subcases in one go, then is judged as
// doctest judges it: should_fail passes only when it failed, may_fail
// whatever happened, expected_failures(n) when exactly n checks failed; a
// timeout fails a test that took longer, even one that finished.
void run_judged(const TestCase& test) {
  const FailedAsserts failed_asserts;
  std::exception_ptr failure;
  std::string failure_text;
  const auto start = std::chrono::steady_clock::now();
  try {
    check::run_test_body(&call_case, &test, support::SourcePlace(test.m_file, test.m_line, 0));
  } catch (const platform::Panic& panic) {
    failure = std::current_exception();
    failure_text = panic.message();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool timed_out = test.m_timeout > 0 && seconds > test.m_timeout;
  const bool failed = failure != nullptr || timed_out;
  std::string why;
  if (test.m_should_fail) {
    if (failed) return;
    why = "passed, but is decorated should_fail";
  } else if (failed && test.m_may_fail) {
    return;
  } else if (test.m_expected_failures > 0) {
    if (failed_asserts.count() == test.m_expected_failures) return;
    why = "failed " + std::to_string(failed_asserts.count()) + " checks, not exactly its expected_failures(" +
          std::to_string(test.m_expected_failures) + ")";
  } else if (!failed) {
    return;
  } else if (!timed_out) {
    std::rethrow_exception(failure);
  }
  if (timed_out)
    why = (why.empty() ? "" : why + "\n") + "took " + check::to_text(seconds) +
          " s, longer than its timeout decorator allows (" + check::to_text(test.m_timeout) + " s)";
  // The failures themselves were reported when they happened; the verdict
  // names them again under its reason.
  if (!failure_text.empty()) why += "\n" + failure_text;
  check::report_failure(support::SourcePlace(test.m_file, test.m_line, 0), why, check::Severity::Require);
}

void run_case(const void* context) {
  for (const auto* test = static_cast<const TestCase*>(context); test != nullptr; test = test->m_same_name) {
    if (test->judged()) {
      run_judged(*test);
    } else {
      test->m_test();
    }
  }
}

}  // namespace

void add_runtime_translator(RuntimeTranslator translate, AnyFunction function) {
  static_cast<void>(runtime_hook);
  RuntimeTranslators& all = runtime_translators();
  const std::lock_guard lock(all.mutex);
  all.entries.push_back(RuntimeEntry{translate, function});
}

const std::deque<TestCase>& registered_cases() { return cases(); }

TestSuite& global_suite() {
  // Owner: set_test_suite, at static initialisation.
  static TestSuite suite;
  return suite;
}

int set_test_suite(const TestSuite& suite) {
  global_suite() = suite;
  return 0;
}

std::string TestCase::name() const {
  return m_template_id == -1 ? std::string(m_name) : m_name + ("<" + m_type + ">");
}

std::string TestCase::harness_name() const {
  const std::string_view suite = m_test_suite;
  return suite.empty() ? name() : std::string(suite) + "::" + name();
}

int register_test(const TestCase& test) {
  // doctest keeps one of two registrations alike in line, name, file and
  // template id (a type listed twice on one line). Owner: this function,
  // at static initialisation.
  static std::set<std::tuple<unsigned, std::string, std::string, int>> seen;
  if (!seen.emplace(test.m_line, test.name(), test.m_file, test.m_template_id).second) return 0;
  cases().push_back(test);
  TestCase& kept = cases().back();
  // A name the harness has already: that test runs this case too, as
  // harness-run runs both under the one name. Owner: as `seen`.
  static std::map<std::string, TestCase*> by_name;
  const auto [named, added] = by_name.emplace(kept.harness_name(), &kept);
  if (!added) {
    TestCase* last = named->second;
    while (last->m_same_name != nullptr) last = last->m_same_name;
    last->m_same_name = &kept;
    return 0;
  }
  entry::TestAttrs attrs;
  attrs.ignore = kept.m_skip;
  if (kept.m_timeout > 0) {
    // The harness stops waiting at the limit, so a hang fails too; a test
    // that finishes late is failed by run_judged, as doctest fails it.
    attrs.timeout_ms = static_cast<std::uint64_t>(std::ceil(kept.m_timeout * 1000.0));
    if (attrs.timeout_ms == 0) attrs.timeout_ms = 1;
  }
  entry::detail::register_case(kept.harness_name(), &run_case, &kept,
                               support::SourcePlace(kept.m_file, kept.m_line, 0), attrs);
  return 0;
}

}  // namespace harness::doctest_layer
