// The option record's defaults and its colour decision, checked against a
// real terminal (a pseudo-terminal put on descriptor 1).
#include "harness/cli/options.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace harness::cli {
namespace {

// Makes descriptor 1 a terminal (or a pipe) for the test's lifetime.
class Stdout {
 public:
  // Opens a pseudo-terminal master, grants and unlocks it, then opens its slave by name as the new
  // descriptor 1. If an earlier step fails, the target is -1, nothing is redirected and ok() is
  // false.
  static Stdout terminal() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return Stdout(master, -1);
    return Stdout(master, ::open(::ptsname(master), O_RDWR | O_NOCTTY));
  }
  // The write end becomes descriptor 1 and the read end is kept open.
  static Stdout pipe() {
    int fds[2] = {-1, -1};
    if (::pipe(fds) != 0) return Stdout(-1, -1);
    return Stdout(fds[0], fds[1]);
  }
  Stdout(const Stdout&) = delete;
  Stdout& operator=(const Stdout&) = delete;
  // The source is emptied so that only one destructor restores descriptor 1 and closes the
  // descriptors.
  Stdout(Stdout&& other) noexcept : keep_(other.keep_), target_(other.target_), saved_(other.saved_) {
    other.keep_ = other.target_ = other.saved_ = -1;
  }
  // The saved original goes back onto descriptor 1 before the target is closed, so descriptor 1 is
  // never left pointing at a closed file.
  ~Stdout() {
    if (saved_ >= 0) {
      ::dup2(saved_, 1);
      ::close(saved_);
    }
    if (target_ >= 0) ::close(target_);
    if (keep_ >= 0) ::close(keep_);
  }
  bool ok() const { return saved_ >= 0; }

 private:
  // The current descriptor 1 is duplicated into saved_ before dup2 replaces it. A negative target
  // leaves saved_ at -1.
  Stdout(int keep, int target) : keep_(keep), target_(target) {
    if (target_ < 0) return;
    saved_ = ::dup(1);
    ::dup2(target_, 1);
  }
  // The end not placed on descriptor 1: the master or the pipe's read end. It is held for the
  // object's lifetime.
  int keep_;
  int target_;
  int saved_ = -1;
};

TEST(TestOpts, DefaultsAreTheValuesOfAnEmptyCommandLine) {
  const TestOpts opts;
  EXPECT_TRUE(opts.include_tests);
  EXPECT_EQ(opts.run_ignored, RunIgnored::No);
  EXPECT_EQ(opts.color, ColorConfig::Auto);
  EXPECT_EQ(opts.format, OutputFormat::Pretty);
  // The record has no log file, shuffle seed, thread count or time options.
  EXPECT_FALSE(opts.logfile || opts.shuffle_seed || opts.test_threads || opts.time_options);
  EXPECT_EQ(opts.options, HarnessOptions{});
}

TEST(TestOpts, UseColorFollowsConfigCaptureAndTerminal) {
  struct Case {
    ColorConfig color;
    bool nocapture;
    bool on_terminal;
    bool expected;
  };
  // Auto colours only when capture is on and descriptor 1 is a terminal. Always ignores both, and
  // Never ignores both.
  const Case cases[] = {
      {ColorConfig::Auto, false, true, true},    {ColorConfig::Auto, true, true, false},
      {ColorConfig::Auto, false, false, false},  {ColorConfig::Always, true, false, true},
      {ColorConfig::Never, false, true, false},
  };
  for (const Case& c : cases) {
    // Encodes the case as one number: the enum value times 100, plus 10 for nocapture, plus 1 for
    // a terminal.
    SCOPED_TRACE(static_cast<int>(c.color) * 100 + c.nocapture * 10 + c.on_terminal);
    Stdout out = c.on_terminal ? Stdout::terminal() : Stdout::pipe();
    // GTEST_SKIP ends the whole test, including the cases not yet run.
    if (!out.ok()) GTEST_SKIP() << "no pseudo-terminal available";
    TestOpts opts;
    opts.color = c.color;
    opts.nocapture = c.nocapture;
    EXPECT_EQ(opts.use_color(), c.expected);
  }
}

}  // namespace
}  // namespace harness::cli
