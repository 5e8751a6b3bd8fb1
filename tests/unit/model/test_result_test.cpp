// Judging a test: a body's end against its expectation and time limit, and
// a child process's wait status.
#include "harness/model/test_result.hpp"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

namespace harness::model {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using support::PanicPayload;

// Builds a unit-kind descriptor named "t" whose only variable part is the panic expectation;
// callers that need another kind or a source location change the returned copy.
TestDesc unit_desc(ShouldPanicMode should_panic = ShouldPanicMode::no()) {
  TestDesc desc;
  desc.name = TestName::static_name("t");
  desc.test_type = TestKind::Unit;
  desc.should_panic = should_panic;
  return desc;
}

// Built-in thresholds; only the enforcement flag varies between cases.
TestTimeOptions enforcing(bool error_on_excess = true) {
  // Fields are in the order enforcement flag, unit, integration, doctest; the built-in unit
  // threshold has a 100 ms critical time and the integration and doctest ones 1000 ms, and the
  // time cases below sit on these values and just under them.
  return TestTimeOptions{error_on_excess, kUnitThreshold, kIntegrationThreshold, kDoctestThreshold};
}

// Wraps a raw duration as the execution time that calc_result compares with the critical time.
TestExecTime took(nanoseconds time) { return TestExecTime{time}; }

// A readable rendering, so a mismatch shows the kind and the message.
std::string describe(const TestResult& result) {
  // Indexed by the kind's underlying value, so this list must keep the declaration order of
  // TestResult::Kind.
  static constexpr const char* kinds[] = {"Ok", "Failed", "FailedWithMessage", "Ignored", "Bench", "TimedFailed"};
  std::string text = kinds[static_cast<int>(result.kind)];
  // Only FailedWithMessage shows its text, so two results of any other kind compare equal here
  // whatever message they carry.
  if (result.kind == TestResult::Kind::FailedWithMessage) text += "(" + result.message + ")";
  return text;
}

TEST(CalcResult, JudgesTheBodyAgainstItsPanicExpectation) {
  struct Case {
    const char* label;
    ShouldPanicMode should_panic;
    // Empty means the body returned normally; a payload means it panicked, either with text or
    // with a value known only by a name.
    std::optional<PanicPayload> panic;
    TestResult expected;
  };
  // An expectation of yes accepts any payload, text or not; with_message needs a text payload that
  // contains the substring exactly, case included, so an empty substring matches even an empty
  // text. A missing panic fails whichever expectation was set.
  const Case cases[] = {
      {"no panic expected, none", ShouldPanicMode::no(), std::nullopt, TestResult::ok()},
      // The payload (a returned failure text, too) is not carried.
      {"no panic expected, text", ShouldPanicMode::no(), PanicPayload::text("failure text"), TestResult::failed()},
      {"no panic expected, opaque", ShouldPanicMode::no(), PanicPayload::opaque("int"), TestResult::failed()},
      {"any panic, opaque", ShouldPanicMode::yes(), PanicPayload::opaque("int"), TestResult::ok()},
      {"substring contained", ShouldPanicMode::with_message("boom"), PanicPayload::text("big boom here"),
       TestResult::ok()},
      {"whole text is the substring", ShouldPanicMode::with_message("boom"), PanicPayload::text("boom"),
       TestResult::ok()},
      {"empty substring", ShouldPanicMode::with_message(""), PanicPayload::text(""), TestResult::ok()},
      {"substring missing", ShouldPanicMode::with_message("boom"), PanicPayload::text("bang"),
       TestResult::failed_with_message("panic did not contain expected string\n"
                                       "      panic message: \"bang\"\n"
                                       " expected substring: \"boom\"")},
      {"substring is case sensitive", ShouldPanicMode::with_message("Boom"), PanicPayload::text("boom"),
       TestResult::failed_with_message("panic did not contain expected string\n"
                                       "      panic message: \"boom\"\n"
                                       " expected substring: \"Boom\"")},
      // Both texts are shown in debug form.
      {"escapes in both texts", ShouldPanicMode::with_message("a\"b"), PanicPayload::text("line\nx\\y\t"),
       TestResult::failed_with_message("panic did not contain expected string\n"
                                       "      panic message: \"line\\nx\\\\y\\t\"\n"
                                       " expected substring: \"a\\\"b\"")},
      {"non-text payload", ShouldPanicMode::with_message("boom"), PanicPayload::opaque("my::Error"),
       TestResult::failed_with_message("expected panic with string value,\n"
                                       " found non-string value: `my::Error`\n"
                                       "     expected substring: \"boom\"")},
      {"panic expected, none came", ShouldPanicMode::yes(), std::nullopt,
       TestResult::failed_with_message("test did not panic as expected")},
      {"message expected, none came", ShouldPanicMode::with_message("boom"), std::nullopt,
       TestResult::failed_with_message("test did not panic as expected")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // No time options and no execution time are passed, so the time check cannot fire and only the
    // panic expectation decides each result.
    EXPECT_EQ(describe(calc_result(unit_desc(c.should_panic), c.panic, std::nullopt, std::nullopt)),
              describe(c.expected));
  }
}

// With a source file set, the message ends with file:start_line:start_col, here suite/alpha:10:5;
// the end line of 99 does not appear.
TEST(CalcResult, MissingPanicNamesTheSourceLocationWhenThereIsOne) {
  TestDesc desc = unit_desc(ShouldPanicMode::yes());
  desc.source_file = "suite/alpha";
  desc.start_line = 10;
  desc.start_col = 5;
  desc.end_line = 99;
  EXPECT_EQ(calc_result(desc, std::nullopt, std::nullopt, std::nullopt),
            TestResult::failed_with_message("test did not panic as expected at suite/alpha:10:5"));
}

// The time check is the last step and applies only to a test that would
// otherwise pass; each kind is judged against its own critical time.
TEST(CalcResult, TimeLimitTurnsOnlyPassingTestsIntoTimedFailed) {
  // One text payload shared by the slow cases: "oo" is found in "boom", while the no-panic
  // expectation counts it as a failure.
  const PanicPayload boom = PanicPayload::text("boom");
  struct Case {
    const char* label;
    TestKind kind;
    ShouldPanicMode should_panic;
    std::optional<PanicPayload> panic;
    std::optional<TestTimeOptions> time_opts;
    std::optional<TestExecTime> exec_time;
    TestResult expected;
  };
  // Critical times are inclusive: a unit test at exactly 100 ms fails on time, while one
  // nanosecond less passes. Integration and doc tests use 1000 ms, so 999 ms passes for
  // integration, and the unknown kind uses a fixed 120 s. Results that already fail keep their
  // failure and message rather than becoming TimedFailed.
  const Case cases[] = {
      {"exactly critical", TestKind::Unit, ShouldPanicMode::no(), std::nullopt, enforcing(), took(milliseconds(100)),
       TestResult::timed_failed()},
      {"one ns below critical", TestKind::Unit, ShouldPanicMode::no(), std::nullopt, enforcing(),
       took(milliseconds(100) - nanoseconds(1)), TestResult::ok()},
      {"not enforced", TestKind::Unit, ShouldPanicMode::no(), std::nullopt, enforcing(false), took(seconds(100000)),
       TestResult::ok()},
      {"no time options", TestKind::Unit, ShouldPanicMode::no(), std::nullopt, std::nullopt, took(seconds(1000)),
       TestResult::ok()},
      {"no execution time", TestKind::Unit, ShouldPanicMode::no(), std::nullopt, enforcing(), std::nullopt,
       TestResult::ok()},
      {"integration at its critical", TestKind::Integration, ShouldPanicMode::no(), std::nullopt, enforcing(),
       took(milliseconds(1000)), TestResult::timed_failed()},
      {"integration at unit critical", TestKind::Integration, ShouldPanicMode::no(), std::nullopt, enforcing(),
       took(milliseconds(999)), TestResult::ok()},
      {"doc at its critical", TestKind::Doc, ShouldPanicMode::no(), std::nullopt, enforcing(),
       took(milliseconds(1000)), TestResult::timed_failed()},
      {"unknown at 120 s", TestKind::Unknown, ShouldPanicMode::no(), std::nullopt, enforcing(), took(seconds(120)),
       TestResult::timed_failed()},
      {"unknown just under 120 s", TestKind::Unknown, ShouldPanicMode::no(), std::nullopt, enforcing(),
       took(seconds(120) - nanoseconds(1)), TestResult::ok()},
      {"slow expected panic", TestKind::Unit, ShouldPanicMode::yes(), boom, enforcing(), took(seconds(1)),
       TestResult::timed_failed()},
      {"slow matching panic", TestKind::Unit, ShouldPanicMode::with_message("oo"), boom, enforcing(),
       took(seconds(1)), TestResult::timed_failed()},
      {"slow failure stays failed", TestKind::Unit, ShouldPanicMode::no(), boom, enforcing(), took(seconds(1)),
       TestResult::failed()},
      {"slow wrong message stays failed", TestKind::Unit, ShouldPanicMode::with_message("zz"),
       PanicPayload::text("a"), enforcing(), took(seconds(1)),
       TestResult::failed_with_message("panic did not contain expected string\n      panic message: \"a\"\n"
                                       " expected substring: \"zz\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestDesc desc = unit_desc(c.should_panic);
    // Set after unit_desc so each case is judged against the threshold of its own kind.
    desc.test_type = c.kind;
    EXPECT_EQ(describe(calc_result(desc, c.panic, c.time_opts, c.exec_time)), describe(c.expected));
  }
}

// Wait statuses built the way the kernel reports them; the core-dump bit
// must not change which signal is named.
TEST(GetResultFromExitCode, ReadsTheChildProtocol) {
  struct Case {
    const char* label;
    int wait_status;
    TestResult expected;
  };
  // W_EXITCODE packs an exit code or a terminating signal into a wait status. Only exit code 50
  // passes and 51 is ignored; every other code, 0 among them, fails with the code in its message.
  // SIGABRT gives a plain failure, while other signals name their number, as 9 for SIGKILL and 11
  // for SIGSEGV.
  const Case cases[] = {
      {"exit 50 passes", W_EXITCODE(50, 0), TestResult::ok()},
      {"exit 51 is a skip, its reason read elsewhere", W_EXITCODE(51, 0), TestResult::ignored()},
      {"exit 0", W_EXITCODE(0, 0), TestResult::failed_with_message("got unexpected return code 0")},
      {"exit 101", W_EXITCODE(101, 0), TestResult::failed_with_message("got unexpected return code 101")},
      {"exit 3", W_EXITCODE(3, 0), TestResult::failed_with_message("got unexpected return code 3")},
      {"exit 255", W_EXITCODE(255, 0), TestResult::failed_with_message("got unexpected return code 255")},
      {"abort", W_EXITCODE(0, SIGABRT), TestResult::failed()},
      {"abort with core dump", W_EXITCODE(0, SIGABRT) | WCOREFLAG, TestResult::failed()},
      {"killed", W_EXITCODE(0, SIGKILL), TestResult::failed_with_message("child process exited with signal 9")},
      {"segfault with core dump", W_EXITCODE(0, SIGSEGV) | WCOREFLAG,
       TestResult::failed_with_message("child process exited with signal 11")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // No time options or execution time are passed, so the status alone decides.
    EXPECT_EQ(describe(get_result_from_exit_code(unit_desc(), c.wait_status, std::nullopt, std::nullopt)),
              describe(c.expected));
  }
}

// Only exit code 50 can become TimedFailed: at 100 ms with enforcement it does, without
// enforcement or at 99 ms it stays Ok, and an abort or exit code 1 keeps its own failure however
// slow.
TEST(GetResultFromExitCode, AppliesTheTimeLimitOnlyToAPassingChild) {
  const TestDesc desc = unit_desc();
  const auto slow = took(milliseconds(100));
  EXPECT_EQ(get_result_from_exit_code(desc, W_EXITCODE(50, 0), enforcing(), slow), TestResult::timed_failed());
  EXPECT_EQ(get_result_from_exit_code(desc, W_EXITCODE(50, 0), enforcing(false), slow), TestResult::ok());
  EXPECT_EQ(get_result_from_exit_code(desc, W_EXITCODE(50, 0), enforcing(), took(milliseconds(99))),
            TestResult::ok());
  EXPECT_EQ(get_result_from_exit_code(desc, W_EXITCODE(0, SIGABRT), enforcing(), slow), TestResult::failed());
  EXPECT_EQ(get_result_from_exit_code(desc, W_EXITCODE(1, 0), enforcing(), slow),
            TestResult::failed_with_message("got unexpected return code 1"));
}

TEST(GetResultFromExitCode, StoppedChildStillFails) {
  // Waiting for a terminated child cannot report this, but it must still
  // give a failing result rather than a pass.
  const TestResult result = get_result_from_exit_code(unit_desc(), W_STOPCODE(SIGSTOP), std::nullopt, std::nullopt);
  // Only a failing result is required here, not a particular kind or message.
  EXPECT_TRUE(result.is_failure());
}

}  // namespace
}  // namespace harness::model

namespace harness::model {
namespace {

// The skipping child writes its reason last; what the test wrote before
// stays, and text that only looks like a reason is not taken.
TEST(TakeSkipReason, TakesTheReasonOffTheEndOfTheOutput) {
  struct Case {
    std::string err;
    // The reason is what take_skip_reason returns, and rest is what it leaves behind in err.
    std::string reason;
    std::string rest;
  };
  // The cases are built from kSkipMarker itself, so they follow whatever text it holds.
  const std::string marker(kSkipMarker);
  // The reason is everything after the marker with one trailing line feed removed and inner line
  // feeds kept; output before the marker is left as the rest, and output with no marker gives an
  // empty reason and stays whole.
  const Case cases[] = {
      {marker + "no network\n", "no network", ""},
      {"a line\n" + marker + "no network\n", "no network", "a line\n"},
      {marker + "two\nlines\n", "two\nlines", ""},
      {marker + "\n", "", ""},
      {"test skipped: nothing\n", "", "test skipped: nothing\n"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // take_skip_reason edits its argument in place, so each case works on a copy and then checks
    // what was left.
    std::string err = c.err;
    EXPECT_EQ(take_skip_reason(err), c.reason) << c.err;
    EXPECT_EQ(err, c.rest) << c.err;
  }
}

// With neither a skip reason nor an ignore message there is no reason at all; a reason carried by
// a skipped result is preferred over the descriptor's ignore_message.
TEST(IgnoreReason, ASkipsReasonComesBeforeTheAttribute) {
  TestDesc desc;
  EXPECT_EQ(ignore_reason(desc, TestResult::ignored()), std::nullopt);
  EXPECT_EQ(ignore_reason(desc, TestResult::skipped("at run time")), "at run time");
  desc.ignore_message = "attribute";
  EXPECT_EQ(ignore_reason(desc, TestResult::ignored()), "attribute");
  EXPECT_EQ(ignore_reason(desc, TestResult::skipped("at run time")), "at run time");
}

}  // namespace
}  // namespace harness::model
