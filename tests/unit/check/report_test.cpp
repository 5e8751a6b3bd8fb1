// Failures reported by a library's own macro or by HARNESS_FAIL: the entry
// they make, where the panic stands, and what follows the message. Outside a
// registered test nothing collects failures, so each one panics here.
#include "harness/check/report.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "harness/check/checks.hpp"
#include "harness/check/context.hpp"
#include "harness/check/section.hpp"
#include "harness/platform/panic.hpp"

namespace harness::check {
namespace {

// SetUp installs a panic hook that ignores its PanicInfo. TearDown takes the hook back so the next
// test starts without it. Between the two, each failure still throws platform::Panic, which
// raised_by catches.
class Report : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_hook([](const platform::PanicInfo&) {}); }
  void TearDown() override { (void)platform::take_hook(); }

  struct Raised {
    std::string message;
    unsigned line = 0;
  };
  static Raised raised_by(const std::function<void()>& body) {
    try {
      body();
    } catch (const platform::Panic& panic) {
      return {panic.message(), panic.location().line};
    }
    return {"no panic", 0};
  }
};

// Every report_failure below gets this place, so each message starts with "lib/wrapper.cpp:12: ".
// The third field appears in none of the expected messages.
constexpr support::SourcePlace kPlace{"lib/wrapper.cpp", 12, 3};

TEST_F(Report, AFailureOfAnyTextStandsAtTheGivenPlace) {
  struct Case {
    const char* label;
    std::function<void()> body;
    std::string message;
  };
  // Both severities panic here. Empty text becomes "failed". Multi-line text is kept as given, and
  // then come the enclosing section and the notes, each on its own line indented by two spaces.
  const Case cases[] = {
      {"non-fatal", [] { report_failure(kPlace, "EXPECT_OK(s): not ok", Severity::Check); },
       "lib/wrapper.cpp:12: EXPECT_OK(s): not ok"},
      {"fatal", [] { report_failure(kPlace, "ASSERT_OK(s): not ok", Severity::Require); },
       "lib/wrapper.cpp:12: ASSERT_OK(s): not ok"},
      {"no text", [] { report_failure(kPlace, "", Severity::Check); }, "lib/wrapper.cpp:12: failed"},
      {"HARNESS_FAIL without parts", [] { detail::fail_now(kPlace, ""); }, "lib/wrapper.cpp:12: failed"},
      {"notes and sections follow", [] {
         HARNESS_INFO("user ", 7);
         HARNESS_SECTION("outer") { report_failure(kPlace, "line one\nline two", Severity::Check); }
       },
       "lib/wrapper.cpp:12: line one\nline two\n  in section: outer\n  note: user 7"},
  };
  for (const Case& c : cases) {
    const Raised raised = raised_by(c.body);
    EXPECT_EQ(raised.message, c.message) << c.label;
    EXPECT_EQ(raised.line, 12u) << c.label;
  }
}

TEST_F(Report, TheFailMacrosJoinTheirPartsAtTheirOwnLine) {
  unsigned line = 0;
  const Raised fatal = raised_by([&line] {
    // __LINE__ + 1 is the line of the HARNESS_FAIL below, which is where the macro should place
    // its failure.
    line = __LINE__ + 1;
    HARNESS_FAIL("state ", 7, " of ", std::string("9"));
  });
  EXPECT_EQ(fatal.line, line);
  // Only the end is compared, because the path in front depends on how this file was compiled. The
  // parts "state ", 7, " of " and "9" are joined with no separator.
  EXPECT_TRUE(fatal.message.ends_with(".cpp:" + std::to_string(line) + ": state 7 of 9")) << fatal.message;
  // HARNESS_FAIL_CHECK records rather than aborts. Outside a registered test there is nothing to
  // record into, so it panics too.
  const Raised recorded = raised_by([] { HARNESS_FAIL_CHECK("gave up after ", 3, " tries"); });
  EXPECT_TRUE(recorded.message.ends_with(": gave up after 3 tries")) << recorded.message;
}

TEST_F(Report, ACheckShowsItsMessageBeforeTheNotes) {
  const Raised raised = raised_by([] {
    const int line = 3;
    HARNESS_INFO("reading");
    HARNESS_CHECK_EQ(line, 4, "line ", line);
  });
  EXPECT_TRUE(raised.message.ends_with("HARNESS_CHECK_EQ(line, 4, \"line \", line) failed\n  with: 3 == 4\n"
                                       "  note: line 3\n  note: reading"))
      << raised.message;
}

}  // namespace
}  // namespace harness::check
