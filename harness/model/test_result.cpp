/*
 * Turns how a test ended into a TestResult. calc_result weighs an in-process panic against the
 * descriptor's should_panic expectation, and get_result_from_exit_code reads a child's wait
 * status. Both pass through ok_unless_timed_out, so an otherwise passing test still fails past its
 * critical time. take_skip_reason pulls a skip reason out of captured error output.
 */
#include "harness/model/test_result.hpp"

#include <sys/wait.h>

#include <csignal>

#include "harness/support/debug_str.hpp"

namespace harness::model {

namespace {

bool exceeds_time_limit(const TestDesc& desc, const std::optional<TestTimeOptions>& time_opts,
                        const std::optional<TestExecTime>& exec_time) {
  // All four must hold: options are given, a time was measured, error_on_excess is set, and
  // is_critical is true for this test. Otherwise there is no timeout failure.
  return time_opts && exec_time && time_opts->error_on_excess && time_opts->is_critical(desc, *exec_time);
}

TestResult ok_unless_timed_out(const TestDesc& desc, const std::optional<TestTimeOptions>& time_opts,
                               const std::optional<TestExecTime>& exec_time) {
  return exceeds_time_limit(desc, time_opts, exec_time) ? TestResult::timed_failed() : TestResult::ok();
}

}  // namespace

TestResult calc_result(const TestDesc& desc, const std::optional<support::PanicPayload>& panic,
                       const std::optional<TestTimeOptions>& time_opts, const std::optional<TestExecTime>& exec_time) {
  using Kind = ShouldPanicMode::Kind;
  const ShouldPanicMode& expectation = desc.should_panic;
  if (!panic) {
    // No panic and none expected passes, subject only to the time check. Any other expectation
    // fails below.
    if (expectation.kind == Kind::No) return ok_unless_timed_out(desc, time_opts, exec_time);
    std::string message = "test did not panic as expected";
    if (!desc.source_file.empty()) {
      message += " at ";
      message += desc.source_file;
      message += ":" + std::to_string(desc.start_line) + ":" + std::to_string(desc.start_col);
    }
    return TestResult::failed_with_message(std::move(message));
  }
  switch (expectation.kind) {
    // An unexpected panic fails with no message of its own.
    case Kind::No: return TestResult::failed();
    case Kind::Yes: break;
    case Kind::YesWithMessage:
      if (!panic->is_text()) {
        return TestResult::failed_with_message("expected panic with string value,\n found non-string value: `" +
                                               panic->type_name() + "`\n     expected substring: " +
                                               support::debug_str(expectation.expected));
      }
      // A plain substring search, so an empty expected string always matches.
      if (panic->text().find(expectation.expected) == std::string::npos) {
        return TestResult::failed_with_message("panic did not contain expected string\n      panic message: " +
                                               support::debug_str(panic->text()) +
                                               "\n expected substring: " + support::debug_str(expectation.expected));
      }
      break;
  }
  return ok_unless_timed_out(desc, time_opts, exec_time);
}

std::string take_skip_reason(std::string& err) {
  // Uses the last marker. For "log\n<marker>disk full\n" the reason is "disk full" and err keeps
  // "log\n".
  const std::size_t at = err.rfind(kSkipMarker);
  if (at == std::string::npos) return {};
  std::string reason = err.substr(at + kSkipMarker.size());
  if (!reason.empty() && reason.back() == '\n') reason.pop_back();
  err.erase(at);
  return reason;
}

TestResult get_result_from_exit_code(const TestDesc& desc, int wait_status,
                                     const std::optional<TestTimeOptions>& time_opts,
                                     const std::optional<TestExecTime>& exec_time) {
  if (WIFEXITED(wait_status)) {
    const int code = WEXITSTATUS(wait_status);
    // Only kTestResultExitCode counts as a pass; any other code fails with the code in the
    // message.
    if (code == kTestSkippedExitCode) return TestResult::ignored();
    if (code != kTestResultExitCode)
      return TestResult::failed_with_message("got unexpected return code " + std::to_string(code));
    return ok_unless_timed_out(desc, time_opts, exec_time);
  }
  if (WIFSIGNALED(wait_status)) {
    const int signal = WTERMSIG(wait_status);
    // An abort fails without a message; any other signal is reported by number.
    if (signal == SIGABRT) return TestResult::failed();
    return TestResult::failed_with_message("child process exited with signal " + std::to_string(signal));
  }
  // Waiting for a terminated child cannot yield this; still give the run
  // loop its one completion.
  return TestResult::failed_with_message("child process ended with unknown wait status " +
                                         std::to_string(wait_status));
}

}  // namespace harness::model
