// Parameterised suites that give no test: as GoogleTest does, the run gets
// one failing test for each, GoogleTestVerification::Uninstantiated...<Suite>,
// unless GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST names the suite.
#include <deque>
#include <map>
#include <set>
#include <string>

#include "harness/gtest_layer/assertions.hpp"
#include "harness/gtest_layer/param.hpp"
#include "harness/gtest_layer/runtime.hpp"
#include "harness/gtest_layer/state.hpp"

namespace harness::gtest_layer {
namespace {

// Filled during static initialisation, read by the main thread before the
// run starts: no lock.
std::deque<SuiteUse>& value_uses() {
  // Allocated and never freed, so the container is usable from any static initialiser whatever
  // order translation units start in, and is not destroyed at exit.
  static auto* const uses = new std::deque<SuiteUse>;
  return *uses;
}
// Keyed by suite name, so a suite's register and instantiate notes meet in one entry.
std::map<std::string, SuiteUse>& typed_uses() {
  static auto* const uses = new std::map<std::string, SuiteUse>;
  return *uses;
}
std::set<std::string>& allowed() {
  static auto* const names = new std::set<std::string>;
  return *names;
}

// The first note for a suite creates its entry with that note's place. Later notes keep the
// existing entry and only set their own flag.
SuiteUse& typed_use(const char* name, support::SourcePlace where) {
  return typed_uses().try_emplace(name, SuiteUse{name, where, true}).first->second;
}

// What the failing test reports, and where.
struct Verdict {
  std::string message;
  support::SourcePlace where;
};

class VerificationTest : public testing::Test {
  void TestBody() override {
    // The param is the Verdict that add_failing_test registered with this test.
    const auto& verdict = *static_cast<const Verdict*>(current_param());
    report(false, verdict.where, verdict.message);
  }
};

// GoogleTest's own words, so that a suite's output reads the same.
std::string message_for(const SuiteUse& use) {
  std::string text;
  if (use.typed) {
    text = "Type parameterized test suite " + use.name +
           " is defined via REGISTER_TYPED_TEST_SUITE_P, but never instantiated via INSTANTIATE_TYPED_TEST_SUITE_P. "
           "None of the test cases will run.\n\nIdeally, TYPED_TEST_P definitions should only ever be included as part "
           "of binaries that intend to use them. (As opposed to, for example, being placed in a library that may be "
           "linked in to get other utilities.)";
  } else if (use.has_tests) {
    text = "Parameterized test suite " + use.name +
           " is defined via TEST_P, but never instantiated. None of the test cases will run. Either no "
           "INSTANTIATE_TEST_SUITE_P is provided or the only ones provided expand to nothing.\n\nIdeally, TEST_P "
           "definitions should only ever be included as part of binaries that intend to use them. (As opposed to, "
           "for example, being placed in a library that may be linked in to get other utilities.)";
  } else {
    text = "Parameterized test suite " + use.name +
           " is instantiated via INSTANTIATE_TEST_SUITE_P, but no tests are defined via TEST_P . No test cases "
           "will run.\n\nIdeally, INSTANTIATE_TEST_SUITE_P should only ever be invoked from code that always depend on "
           "code that provides TEST_P. Failing to do so is often an indication of dead code, e.g. the last TEST_P was "
           "removed but the rest got left behind.";
  }
  return text + "\n\nTo suppress this error for this test suite, insert the following line (in a non-header) in "
                "the namespace it is defined in:\n\nGTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(" +
         use.name + ");";
}

void add_failing_test(const SuiteUse& use) {
  // A deque keeps earlier Verdicts in place as more are added, so the pointer passed as each
  // test's param stays valid.
  static auto* const verdicts = new std::deque<Verdict>;  // main thread, before the run
  verdicts->push_back(Verdict{message_for(use), use.where});
  const std::string kind = use.typed ? "UninstantiatedTypeParameterizedTestSuite<" : "UninstantiatedParameterizedTestSuite<";
  register_test({"GoogleTestVerification", kind + use.name + ">", {}, {}, &make_test<testing::Test, VerificationTest>,
                 hooks_of<testing::Test>(), &verdicts->back(), use.where});
}

}  // namespace

SuiteUse& value_suite_use(const char* name, support::SourcePlace where) {
  // A deque rather than a vector, so references returned earlier stay valid as later suites are
  // added.
  return value_uses().emplace_back(SuiteUse{name, where, false});
}

int allow_uninstantiated(const char* name) {
  allowed().insert(name);
  return 0;
}

int note_typed_suite(const char* suite, support::SourcePlace where) {
  typed_use(suite, where).has_tests = true;
  return 0;
}

void note_typed_instantiation(const char* suite, support::SourcePlace where) {
  typed_use(suite, where).generated = true;
}

// Runs once, since a second call would register every failing test again. A value suite fails when
// nothing generated tests for it. A typed suite fails only when its tests were registered and none
// were instantiated, so an instantiation without registered tests is not reported here.
void add_verification_tests() {
  static bool added = false;  // main thread only
  if (added) return;
  added = true;
  for (const SuiteUse& use : value_uses())
    if (!use.generated && allowed().count(use.name) == 0) add_failing_test(use);
  for (const auto& [name, use] : typed_uses())
    if (use.has_tests && !use.generated && allowed().count(name) == 0) add_failing_test(use);
}

}  // namespace harness::gtest_layer
