// Checks that a statement ends its process: HARNESS_CHECK_DEATH(statement,
// text) passes when the process dies (a signal or a non-zero exit status)
// with `text` in its standard error (empty: anything);
// HARNESS_CHECK_EXIT(statement, code, text) when it exits with `code`.
// The REQUIRE forms end the test on failure. The statement runs in a fresh
// copy of the test executable, started for this test and this check: it
// runs the test again up to the check, runs the statement and ends. Safe
// on any worker thread, since nothing is forked. Compiles as C++17 and C++20.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "harness/check/report.hpp"
#include "harness/support/source_place.hpp"

namespace harness::check::detail {

// One death check as the test reaches it: the test's n-th, counted on its
// thread, which tells the child which check to stop at.
class DeathCheck {
 public:
  DeathCheck();
  // Whether this process is the child started for this check.
  bool runs_statement() const { return runs_statement_; }
  // The check's number in its test (from 1), which names it to its child.
  std::uint64_t ordinal() const { return ordinal_; }
  // In that child: the statement came back, normally or by an exception.
  [[noreturn]] void returned() const;
  [[noreturn]] void threw() const;
  // Elsewhere: runs the child and judges how it ended (nothing in a child
  // started for another check).
  void expect_death(Severity severity, const Site& site, std::string_view text) const;
  void expect_exit(Severity severity, const Site& site, int code, std::string_view text) const;

 private:
  std::uint64_t ordinal_;
  bool runs_statement_;
};

// A dead child's standard error for a failure message: "  its standard
// error:" and its lines indented, or that it was empty.
std::string child_stderr_lines(const std::string& text);

}  // namespace harness::check::detail

#define HARNESS_DEATH_(STATEMENT, JUDGE)                             \
  do {                                                               \
    const ::harness::check::detail::DeathCheck harness_death_check_; \
    if (harness_death_check_.runs_statement()) {                     \
      try {                                                          \
        STATEMENT;                                                   \
      } catch (...) {                                                \
        harness_death_check_.threw();                                \
      }                                                              \
      harness_death_check_.returned();                               \
    }                                                                \
    harness_death_check_.JUDGE;                                      \
  } while (false)

#define HARNESS_DEATH_SITE_(TEXT) \
  ::harness::check::detail::Site { TEXT, ::harness::support::SourcePlace::current() }

#define HARNESS_CHECK_DEATH(STATEMENT, TEXT)                                     \
  HARNESS_DEATH_(STATEMENT, expect_death(::harness::check::Severity::Check,     \
                                         HARNESS_DEATH_SITE_("HARNESS_CHECK_DEATH(" #STATEMENT ")"), TEXT))
#define HARNESS_REQUIRE_DEATH(STATEMENT, TEXT)                                   \
  HARNESS_DEATH_(STATEMENT, expect_death(::harness::check::Severity::Require,   \
                                         HARNESS_DEATH_SITE_("HARNESS_REQUIRE_DEATH(" #STATEMENT ")"), TEXT))
#define HARNESS_CHECK_EXIT(STATEMENT, CODE, TEXT)                                \
  HARNESS_DEATH_(STATEMENT, expect_exit(::harness::check::Severity::Check,      \
                                        HARNESS_DEATH_SITE_("HARNESS_CHECK_EXIT(" #STATEMENT ")"), CODE, TEXT))
#define HARNESS_REQUIRE_EXIT(STATEMENT, CODE, TEXT)                              \
  HARNESS_DEATH_(STATEMENT, expect_exit(::harness::check::Severity::Require,    \
                                        HARNESS_DEATH_SITE_("HARNESS_REQUIRE_EXIT(" #STATEMENT ")"), CODE, TEXT))
