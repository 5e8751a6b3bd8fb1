// What the thread running a test body knows about that test: its name, for
// checks that start the test again in a child process, its time limit's
// deadline, which those children share, and the reason it
// skipped itself, for whoever ran the body to read once it returns.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace harness::platform {

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// Names the test the calling thread runs while it lives, with the deadline
// of its time limit (none: no limit); the previous ones come back at its
// end. `name` must outlive the scope.
class CurrentTestScope {
 public:
  explicit CurrentTestScope(std::string_view name, Deadline deadline = std::nullopt);
  ~CurrentTestScope();
  CurrentTestScope(const CurrentTestScope&) = delete;
  CurrentTestScope& operator=(const CurrentTestScope&) = delete;

 private:
  std::optional<std::string_view> previous_;
  Deadline previous_deadline_;
};

// The test the calling thread runs; nothing on other threads.
std::optional<std::string_view> current_test_name();
// When the calling thread's test runs out of time; nothing without a limit.
Deadline current_test_deadline();

// Records the message the calling thread's failing test is reported with
// (instead of none), replacing an earlier one.
void note_failure_message(std::string message);
// The calling thread's failure message, cleared by the call.
std::optional<std::string> take_failure_message();

// Records the calling thread's skip reason, replacing an earlier one.
void note_skip(std::string reason);
// The calling thread's skip reason, cleared by the call.
std::optional<std::string> take_skip();

}  // namespace harness::platform
