// Death checks: the parent starts the child and judges its end; the child
// runs the statement of its one check.
#include "harness/check/death.hpp"

#include <string>

#include "harness/check/death_child.hpp"
#include "harness/check/printer.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/process.hpp"
#include "harness/platform/self_process.hpp"
#include "harness/platform/capture.hpp"
#include "harness/platform/system.hpp"
#include "harness/platform/test_thread.hpp"

namespace harness::check {

namespace {

// Set once by the entry before any test code runs, read only afterwards:
// no lock. 0 in every process but a death check's child.
std::uint64_t death_child_ordinal = 0;

// Owned by the thread running the test: no lock.
thread_local std::uint64_t death_checks_reached = 0;

struct ChildEnd {
  int wait_status = 0;
  std::string err;
  std::string survived;  // how the child said it ended without dying; empty when it died
};


}  // namespace

std::string detail::child_stderr_lines(const std::string& text) {
  if (text.empty()) return "  its standard error was empty";
  std::string out = "  its standard error:";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += "\n    " + text.substr(start, end - start);
    start = end + 1;
  }
  return out;
}

void enter_death_child(std::uint64_t ordinal) { death_child_ordinal = ordinal; }

void end_death_child(std::string_view why) {
  (void)platform::write_stderr(std::string(kDeathMarker) + std::string(why) + "\n");
  platform::exit_process(kDeathSurvivedStatus);
}

void reset_death_checks() { death_checks_reached = 0; }

namespace detail {

namespace {

// Runs the test again in a child up to check `ordinal`; reports a failure
// and returns nothing when the child cannot be run.
std::optional<ChildEnd> run_death_child(Severity severity, const Site& site, std::uint64_t ordinal) {
  const auto name = platform::current_test_name();
  if (!name) {
    report(severity, site, "a death check runs on the thread of a registered test, where the test can be started again");
    return std::nullopt;
  }
  const platform::EnvList env{{kDeathTestVariable, std::string(*name)},
                              {kDeathCheckVariable, std::to_string(ordinal)}};
  // A statement that hangs is stopped when its test runs out of time.
  auto child = platform::run_child(platform::self_executable(), env, true, platform::current_test_deadline());
  if (!child) {
    report(severity, site, "could not start the child process: " + child.error().display());
    return std::nullopt;
  }
  if (child->timed_out) {
    report(severity, site, "the child was stopped: the test ran out of time");
    return std::nullopt;
  }
  ChildEnd end{child->wait_status, std::move(child->err), {}};
  const std::size_t marker = end.err.rfind(kDeathMarker);
  if (marker != std::string::npos && platform::exit_status(end.wait_status) == kDeathSurvivedStatus) {
    end.survived = end.err.substr(marker + kDeathMarker.size());
    if (!end.survived.empty() && end.survived.back() == '\n') end.survived.pop_back();
    end.err.erase(marker);
  }
  return end;
}

std::string how_it_ended(const ChildEnd& end) {
  if (!end.survived.empty()) return end.survived;
  return "the child " + platform::describe_wait_status(end.wait_status);
}

std::string text_expectation(std::string_view text) {
  if (text.empty()) return {};
  return ", with standard error containing " + to_text(text);
}

}  // namespace

DeathCheck::DeathCheck()
    : ordinal_(++death_checks_reached), runs_statement_(death_child_ordinal != 0 && death_child_ordinal == ordinal_) {}

void DeathCheck::returned() const { end_death_child("the statement did not die: it returned"); }

void DeathCheck::threw() const {
  std::string what;
  try {
    throw;
  } catch (const platform::Panic& panic) {
    what = "panicked: " + panic.message();
  } catch (...) {
    what = "threw " + describe(caught_exception());
  }
  end_death_child("the statement did not die: it " + what);
}

void DeathCheck::expect_death(Severity severity, const Site& site, std::string_view text) const {
  if (death_child_ordinal != 0) return;
  const auto end = run_death_child(severity, site, ordinal_);
  if (!end) return;
  const bool died = end->survived.empty() && platform::ended_abnormally(end->wait_status);
  if (died && end->err.find(text) != std::string::npos) return;
  report(severity, site,
         how_it_ended(*end) + "\n  expected: death" + text_expectation(text) + "\n" + child_stderr_lines(end->err));
}

void DeathCheck::expect_exit(Severity severity, const Site& site, int code, std::string_view text) const {
  if (death_child_ordinal != 0) return;
  const auto end = run_death_child(severity, site, ordinal_);
  if (!end) return;
  const bool exited = end->survived.empty() && platform::exit_status(end->wait_status) == code;
  if (exited && end->err.find(text) != std::string::npos) return;
  report(severity, site,
         how_it_ended(*end) + "\n  expected: exit with status " + std::to_string(code) + text_expectation(text) +
             "\n" + child_stderr_lines(end->err));
}

}  // namespace detail
}  // namespace harness::check
