// A skip inside the body wrapper: how the test ends, and which failures
// still count.
#include "harness/check/skip.hpp"

#include <gtest/gtest.h>

#include <string>

#include "harness/check/checks.hpp"
#include "harness/check/section.hpp"
#include "harness/check/test_body.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/test_thread.hpp"

namespace harness::check {
namespace {

// What run observed once the body ended.
struct Ended {
  std::string panic;                  // empty: no panic
  std::optional<std::string> skipped;  // the skip reason left for the runner
};

// The body runs through run_test_body with a null argument and a fixed place, under a hook that
// ignores panics. take_skip is called after the hook is removed, whether or not the body panicked,
// so a skip reason left behind by a panicking body would still show.
Ended run(BodyFn body) {
  platform::set_hook([](const platform::PanicInfo&) {});
  Ended ended;
  try {
    run_test_body(body, nullptr, support::SourcePlace("t.cpp", 1, 1));
  } catch (const platform::Panic& panic) {
    ended.panic = panic.message();
  }
  (void)platform::take_hook();
  ended.skipped = platform::take_skip();
  return ended;
}

// Counts the entries into the body. A body with sections is entered once for each section it
// reaches, so the count shows how many passes the wrapper made.
int runs = 0;

TEST(Skip, EndsTheBodyWithItsReasonOrItsEarlierFailures) {
  struct Case {
    const char* label;
    BodyFn body;
    std::string panic;
    std::optional<std::string> skipped;
    int runs;
  };
  const Case cases[] = {
      {"plain", [](const void*) { ++runs; HARNESS_SKIP("no ", 2, " devices"); }, "", "no 2 devices", 1},
      {"after a failed check",
       [](const void*) {
         ++runs;
         // runs is 1 here, so this check fails before the skip. The rows expect the failure to be
         // reported as a panic and no skip reason to be left.
         HARNESS_CHECK(runs == 0);
         HARNESS_SKIP("late");
       },
       "HARNESS_CHECK(runs == 0) failed", std::nullopt, 1},
      {"through a catch of std::exception",
       [](const void*) {
         ++runs;
         // The skip is not caught by catch (const std::exception&), so the HARNESS_FAIL below is
         // never reached and no panic is expected.
         try {
           HARNESS_SKIP("through");
         } catch (const std::exception&) {
         }
         HARNESS_FAIL("caught");
       },
       "", "through", 1},
      {"in the first of two sections",
       [](const void*) {
         ++runs;
         // A skip in section a ends the whole test: runs stays 1, so no second pass is made to
         // reach b.
         HARNESS_SECTION("a") { HARNESS_SKIP("in a"); }
         HARNESS_SECTION("b") { HARNESS_FAIL("b ran"); }
       },
       "", "in a", 1},
      {"in the second of two sections",
       [](const void*) {
         ++runs;
         // Section a finishes on the first pass, so a second pass enters b and skips there, which
         // is why 2 runs are expected.
         HARNESS_SECTION("a") {}
         HARNESS_SECTION("b") { HARNESS_SKIP("in b"); }
       },
       "", "in b", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // runs is shared by all cases and must start each one at zero.
    runs = 0;
    const Ended ended = run(c.body);
    if (c.panic.empty()) {
      EXPECT_EQ(ended.panic, "");
    } else {
      EXPECT_NE(ended.panic.find(c.panic), std::string::npos) << ended.panic;
    }
    EXPECT_EQ(ended.skipped, c.skipped);
    EXPECT_EQ(runs, c.runs);
  }
}

TEST(Skip, ExceptionChecksLetItThrough) {
  // HARNESS_CHECK_NOTHROW does not count the skip as a thrown exception. The skip leaves the check
  // and ends the body with its reason, and there is no panic.
  const Ended ended = run([](const void*) { HARNESS_CHECK_NOTHROW(HARNESS_SKIP("inside a check")); });
  EXPECT_EQ(ended.panic, "");
  EXPECT_EQ(ended.skipped, "inside a check");
}

}  // namespace
}  // namespace harness::check
