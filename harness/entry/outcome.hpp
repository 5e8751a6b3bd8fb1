// What a HARNESS_TEST_OUTCOME body returns: success, or a failure carrying
// its text. Compiles as C++17 and C++20; under C++23, std::unexpected converts too.
#pragma once

#include <string>
#include <utility>
#include <version>

#if defined(__cpp_lib_expected)
#include <expected>
#endif

namespace harness::entry {

class Outcome {
 public:
  // Success: `return {};`.
  Outcome() = default;
#if defined(__cpp_lib_expected)
  template <class E>
  Outcome(std::unexpected<E> failure)  // NOLINT: implicit, as a return value
      : failed_(true), text_(std::string(std::move(failure).error())) {}
#endif

  static Outcome failure(std::string text) {
    Outcome outcome;
    outcome.failed_ = true;
    outcome.text_ = std::move(text);
    return outcome;
  }

  bool failed() const { return failed_; }
  const std::string& text() const { return text_; }

 private:
  bool failed_ = false;
  std::string text_;
};

// `return harness::entry::fail("why");` ends the test as failed.
inline Outcome fail(std::string text) { return Outcome::failure(std::move(text)); }

}  // namespace harness::entry
