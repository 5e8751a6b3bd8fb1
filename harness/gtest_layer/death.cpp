// The parent's side of a death test: start the child for this check, then
// judge how it ended and what it wrote on standard error.
#include <sys/wait.h>

#include <cstdlib>

#include "harness/check/death_child.hpp"
#include "harness/gtest_layer/death.hpp"
#include "harness/gtest_layer/regex.hpp"
#include "harness/platform/process.hpp"
#include "harness/platform/self_process.hpp"
#include "harness/platform/test_thread.hpp"

// Passes only for a normal exit with exactly this code, so a child killed by a signal never
// satisfies it.
bool testing::ExitedWithCode::operator()(int exit_status) const {
  return WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == exit_code_;
}

// Passes only when a signal ended the child and it is this signal; a normal exit with any code
// fails.
bool testing::KilledBySignal::operator()(int exit_status) const {
  return WIFSIGNALED(exit_status) && WTERMSIG(exit_status) == signum_;
}

namespace harness::gtest_layer {
namespace {

// Set before main (the harness clears the variable then): in a death
// check's child every check but its own passes at once.
const bool in_death_child = std::getenv(check::kDeathCheckVariable) != nullptr;


}  // namespace

// Builds the wait status that an exit with this code would give, so the expectation is worded the
// same way as the child's actual end.
std::string expected_end(const testing::ExitedWithCode& predicate) {
  return platform::describe_wait_status(W_EXITCODE(predicate.exit_code_, 0));
}

// W_EXITCODE(0, signum) puts the signal in the status, giving the status of a child killed by that
// signal.
std::string expected_end(const testing::KilledBySignal& predicate) {
  return platform::describe_wait_status(W_EXITCODE(0, predicate.signum_));
}

std::string judge_death(const char* macro, std::uint64_t ordinal, const std::function<bool(int)>& died,
                        const std::string& expected_death, const std::string& pattern) {
  // Inside a child, every death check but its own passes here at once, so a child never starts a
  // child of its own.
  if (in_death_child) return {};
  const std::string head = std::string(macro) + " failed\n  ";
  const auto name = platform::current_test_name();
  // The child is run by starting this test again, so there must be a current registered test to
  // name.
  if (!name) return head + "a death test runs on the thread of a registered test, where the test can be started again";
  // The child learns which test to run and, by ordinal, which death check in it should run its
  // statement.
  const platform::EnvList env{{check::kDeathTestVariable, std::string(*name)},
                              {check::kDeathCheckVariable, std::to_string(ordinal)}};
  auto child = platform::run_child(platform::self_executable(), env, true, platform::current_test_deadline());
  if (!child) return head + "could not start the child process: " + child.error().display();
  if (child->timed_out) return head + "the child was stopped: the test ran out of time";
  std::string err = std::move(child->err);
  std::string survived;
  // The marker counts only when the child also ended with the survival status, so marker text
  // written by a statement that really died is left in place.
  const std::size_t marker = err.rfind(check::kDeathMarker);
  if (marker != std::string::npos && platform::exit_status(child->wait_status) == check::kDeathSurvivedStatus) {
    // The text after the marker says how the statement survived; it is cut off, with the marker,
    // so the pattern is matched only against what the statement wrote.
    survived = err.substr(marker + check::kDeathMarker.size());
    if (!survived.empty() && survived.back() == '\n') survived.pop_back();
    err.erase(marker);
  }
  // A survived statement always fails; a null `died` accepts any abnormal end.
  const bool ended_as_expected =
      survived.empty() && (died ? died(child->wait_status) : platform::ended_abnormally(child->wait_status));
  if (ended_as_expected && regex_matches(pattern, err, false)) return {};
  // When the statement survived, its own account replaces the wait-status description.
  const std::string how = survived.empty() ? "the child " + platform::describe_wait_status(child->wait_status) : survived;
  std::string expected = expected_death;
  if (!pattern.empty()) expected += ", with standard error matching \"" + pattern + "\"";
  return head + how + "\n  expected: " + expected + "\n" + check::detail::child_stderr_lines(err);
}

}  // namespace harness::gtest_layer
