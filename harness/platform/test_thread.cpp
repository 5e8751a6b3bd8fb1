/*
 * Keeps each thread's test state in thread-local slots. CurrentTestScope saves the previous name
 * and deadline and restores them at its end, so nested scopes unwind in order. The failure and
 * skip slots are filled by the note calls and emptied by the take calls, so each value is read at
 * most once.
 */
#include "harness/platform/test_thread.hpp"

#include <utility>

namespace harness::platform {

namespace {
// All owned by their thread alone: no lock.
thread_local std::optional<std::string_view> test_name;
thread_local Deadline test_deadline;
thread_local std::optional<std::string> skip_reason;
thread_local std::optional<std::string> failure_message;
}  // namespace

CurrentTestScope::CurrentTestScope(std::string_view name, Deadline deadline)
    : previous_(std::exchange(test_name, name)), previous_deadline_(std::exchange(test_deadline, deadline)) {}

CurrentTestScope::~CurrentTestScope() {
  test_name = previous_;
  test_deadline = previous_deadline_;
}

std::optional<std::string_view> current_test_name() { return test_name; }

Deadline current_test_deadline() { return test_deadline; }

void note_failure_message(std::string message) { failure_message = std::move(message); }

// std::exchange hands back the stored message and leaves nullopt, so a second call returns
// nothing.
std::optional<std::string> take_failure_message() { return std::exchange(failure_message, std::nullopt); }

void note_skip(std::string reason) { skip_reason = std::move(reason); }

std::optional<std::string> take_skip() { return std::exchange(skip_reason, std::nullopt); }

}  // namespace harness::platform
