#include "harness/platform/test_thread.hpp"

#include <utility>

namespace harness::platform {

namespace {
// Both owned by their thread alone: no lock.
thread_local std::optional<std::string_view> test_name;
thread_local std::optional<std::string> skip_reason;
}  // namespace

CurrentTestScope::CurrentTestScope(std::string_view name) : previous_(std::exchange(test_name, name)) {}

CurrentTestScope::~CurrentTestScope() { test_name = previous_; }

std::optional<std::string_view> current_test_name() { return test_name; }

void note_skip(std::string reason) { skip_reason = std::move(reason); }

std::optional<std::string> take_skip() { return std::exchange(skip_reason, std::nullopt); }

}  // namespace harness::platform
