// What the thread running a test body knows about that test: its name, for
// checks that start the test again in a child process, and the reason it
// skipped itself, for whoever ran the body to read once it returns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace harness::platform {

// Names the test the calling thread runs while it lives; the previous name
// comes back at its end. `name` must outlive the scope.
class CurrentTestScope {
 public:
  explicit CurrentTestScope(std::string_view name);
  ~CurrentTestScope();
  CurrentTestScope(const CurrentTestScope&) = delete;
  CurrentTestScope& operator=(const CurrentTestScope&) = delete;

 private:
  std::optional<std::string_view> previous_;
};

// The test the calling thread runs; nothing on other threads.
std::optional<std::string_view> current_test_name();

// Records the calling thread's skip reason, replacing an earlier one.
void note_skip(std::string reason);
// The calling thread's skip reason, cleared by the call.
std::optional<std::string> take_skip();

}  // namespace harness::platform
