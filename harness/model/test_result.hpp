// The outcome of one test, and how it is judged from a body's end or a
// child process's wait status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "harness/model/bench_samples.hpp"
#include "harness/model/test_desc.hpp"
#include "harness/model/time.hpp"
#include "harness/support/panic_payload.hpp"

namespace harness::model {

struct TestResult {
  enum class Kind { Ok, Failed, FailedWithMessage, Ignored, Bench, TimedFailed };

  Kind kind = Kind::Ok;
  std::string message;   // FailedWithMessage; Ignored when the test skipped itself
  BenchSamples samples;  // Bench only

  static TestResult ok() { return {}; }
  static TestResult failed() { return {Kind::Failed, {}, {}}; }
  static TestResult failed_with_message(std::string message) {
    return {Kind::FailedWithMessage, std::move(message), {}};
  }
  static TestResult ignored() { return {Kind::Ignored, {}, {}}; }
  static TestResult skipped(std::string reason) { return {Kind::Ignored, std::move(reason), {}}; }
  static TestResult bench(BenchSamples samples) { return {Kind::Bench, {}, samples}; }
  static TestResult timed_failed() { return {Kind::TimedFailed, {}, {}}; }

  bool is_failure() const {
    return kind == Kind::Failed || kind == Kind::FailedWithMessage || kind == Kind::TimedFailed;
  }
  bool operator==(const TestResult&) const = default;
};

// Why an ignored test was ignored: the reason it skipped itself with, else
// its attribute's message.
inline std::optional<std::string_view> ignore_reason(const TestDesc& desc, const TestResult& result) {
  if (!result.message.empty()) return std::string_view(result.message);
  return desc.ignore_message;
}

// Judges a test body's end. `panic` is the payload when the body panicked
// (a returned failure text counts as a text payload), nothing when it
// finished normally.
TestResult calc_result(const TestDesc& desc, const std::optional<support::PanicPayload>& panic,
                       const std::optional<TestTimeOptions>& time_opts, const std::optional<TestExecTime>& exec_time);

// The wait status a test's child process ends with when the test passed.
inline constexpr int kTestResultExitCode = 50;

// The status a test's child process exits with when the test skipped
// itself; its reason follows kSkipMarker, last on its standard error.
inline constexpr int kTestSkippedExitCode = 51;
inline constexpr std::string_view kSkipMarker = "\x1e" "test skipped: ";

// Takes the reason a skipping child wrote off the end of its standard error.
std::string take_skip_reason(std::string& err);

// Judges a child process's POSIX wait status: exit 50 passes, exit 51 is a
// skip (its reason still to be taken from the output), the abort signal
// fails, anything else fails with an explanation.
TestResult get_result_from_exit_code(const TestDesc& desc, int wait_status,
                                     const std::optional<TestTimeOptions>& time_opts,
                                     const std::optional<TestExecTime>& exec_time);

}  // namespace harness::model
