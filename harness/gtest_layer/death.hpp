// Death tests: EXPECT_DEATH and EXPECT_EXIT (with ExitedWithCode,
// KilledBySignal or any predicate of the wait status) over the harness's
// death checks: the statement runs in a fresh copy of the executable that
// runs the test up to it. The text is a POSIX extended regular expression
// searched for in the child's standard error, as GoogleTest does on Linux.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "harness/check/death.hpp"
#include "harness/gtest_layer/assertions.hpp"

namespace testing {
class ExitedWithCode;
class KilledBySignal;
}  // namespace testing

namespace harness::gtest_layer {
std::string expected_end(const testing::ExitedWithCode& predicate);
std::string expected_end(const testing::KilledBySignal& predicate);
}  // namespace harness::gtest_layer

namespace testing {

// Predicates of the child's wait status.
class ExitedWithCode {
 public:
  explicit ExitedWithCode(int exit_code) : exit_code_(exit_code) {}
  bool operator()(int exit_status) const;

 private:
  int exit_code_;
  friend std::string harness::gtest_layer::expected_end(const ExitedWithCode&);
};

class KilledBySignal {
 public:
  explicit KilledBySignal(int signum) : signum_(signum) {}
  bool operator()(int exit_status) const;

 private:
  int signum_;
  friend std::string harness::gtest_layer::expected_end(const KilledBySignal&);
};

}  // namespace testing

namespace harness::gtest_layer {

// What a failed death test says it expected: "death", "exited with status
// 3", "was killed by signal 9 (SIGKILL)", or, for a predicate of the
// user's own, that the predicate accepts the end.
inline std::string expected_end(std::nullptr_t) { return "death"; }
template <class Predicate>
std::string expected_end(const Predicate&) {
  return "an end that the predicate accepts";
}

}  // namespace harness::gtest_layer

namespace harness::gtest_layer {

// Runs the child of death check `ordinal` and judges it: `died` says
// whether its wait status is the expected end (null: any death), which
// `expected` describes. Returns the failure's text, empty when it passed.
std::string judge_death(const char* macro, std::uint64_t ordinal, const std::function<bool(int)>& died,
                        const std::string& expected, const std::string& pattern);

}  // namespace harness::gtest_layer

#define GTEST_HAS_DEATH_TEST 1

#define GTEST_LAYER_DEATH_(MACRO, FATAL, STATEMENT, PREDICATE, PATTERN)                              \
  GTEST_LAYER_BLOCKER_                                                                               \
  if (const ::std::string gtest_msg_ = [&]() -> ::std::string {                                      \
        const ::harness::check::detail::DeathCheck gtest_death_;                                     \
        if (gtest_death_.runs_statement()) {                                                         \
          try {                                                                                      \
            STATEMENT;                                                                               \
          } catch (...) {                                                                            \
            gtest_death_.threw();                                                                    \
          }                                                                                          \
          gtest_death_.returned();                                                                   \
        }                                                                                            \
        return ::harness::gtest_layer::judge_death(MACRO "(" #STATEMENT ")", gtest_death_.ordinal(), \
                                                   PREDICATE, ::harness::gtest_layer::expected_end(PREDICATE), \
                                                   PATTERN);                                         \
      }();                                                                                           \
      gtest_msg_.empty()) {                                                                          \
  } else                                                                                             \
    GTEST_LAYER_REPORT_(FATAL, gtest_msg_.c_str())

#define EXPECT_DEATH(STATEMENT, PATTERN) GTEST_LAYER_DEATH_("EXPECT_DEATH", false, STATEMENT, nullptr, PATTERN)
#define ASSERT_DEATH(STATEMENT, PATTERN) GTEST_LAYER_DEATH_("ASSERT_DEATH", true, STATEMENT, nullptr, PATTERN)
#define EXPECT_EXIT(STATEMENT, PREDICATE, PATTERN) \
  GTEST_LAYER_DEATH_("EXPECT_EXIT", false, STATEMENT, PREDICATE, PATTERN)
#define ASSERT_EXIT(STATEMENT, PREDICATE, PATTERN) \
  GTEST_LAYER_DEATH_("ASSERT_EXIT", true, STATEMENT, PREDICATE, PATTERN)
#define EXPECT_DEATH_IF_SUPPORTED(STATEMENT, PATTERN) EXPECT_DEATH(STATEMENT, PATTERN)
#define ASSERT_DEATH_IF_SUPPORTED(STATEMENT, PATTERN) ASSERT_DEATH(STATEMENT, PATTERN)
#ifdef NDEBUG
#define EXPECT_DEBUG_DEATH(STATEMENT, PATTERN) \
  do {                                         \
    STATEMENT;                                 \
  } while (false)
#define ASSERT_DEBUG_DEATH(STATEMENT, PATTERN) EXPECT_DEBUG_DEATH(STATEMENT, PATTERN)
#else
#define EXPECT_DEBUG_DEATH(STATEMENT, PATTERN) EXPECT_DEATH(STATEMENT, PATTERN)
#define ASSERT_DEBUG_DEATH(STATEMENT, PATTERN) ASSERT_DEATH(STATEMENT, PATTERN)
#endif
