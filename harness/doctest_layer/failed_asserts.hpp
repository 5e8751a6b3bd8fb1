// The count of failed checks that expected_failures judges a test by.
// Library-internal: test files never include it.
#pragma once

namespace harness::doctest_layer {

// The failed checks of the judged test running on this thread, or null.
// Owner: the thread itself (thread_local).
int*& failed_assert_counter();

// Counts failed checks on this thread while it lives.
class FailedAsserts {
 public:
  FailedAsserts() : previous_(failed_assert_counter()) { failed_assert_counter() = &count_; }
  ~FailedAsserts() { failed_assert_counter() = previous_; }
  FailedAsserts(const FailedAsserts&) = delete;
  FailedAsserts& operator=(const FailedAsserts&) = delete;
  int count() const { return count_; }

 private:
  int count_ = 0;
  int* previous_;
};

}  // namespace harness::doctest_layer
