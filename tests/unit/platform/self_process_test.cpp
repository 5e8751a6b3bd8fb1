// How a child's end is told, from wait statuses built the way the kernel
// reports them.
#include "harness/platform/self_process.hpp"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>

namespace harness::platform {
namespace {

// Builds wait statuses with W_EXITCODE from an exit code and a signal number, adding WCOREFLAG for
// a core dump, and checks three readings of each: the text from describe_wait_status,
// ended_abnormally and exit_status. Only exit 0 is normal; a signal gives exit_status -1, and the
// core flag leaves the text unchanged.
TEST(SelfProcess, TellsHowAChildEnded) {
  struct Case {
    int wait_status;
    const char* text;
    bool abnormal;
    int status;
  };
  const Case cases[] = {
      {W_EXITCODE(0, 0), "exited with status 0", false, 0},
      {W_EXITCODE(3, 0), "exited with status 3", true, 3},
      {W_EXITCODE(255, 0), "exited with status 255", true, 255},
      {W_EXITCODE(0, SIGABRT), "was killed by signal 6 (SIGABRT)", true, -1},
      {W_EXITCODE(0, SIGSEGV) | WCOREFLAG, "was killed by signal 11 (SIGSEGV)", true, -1},
      {W_EXITCODE(0, SIGKILL), "was killed by signal 9 (SIGKILL)", true, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe_wait_status(c.wait_status), c.text);
    EXPECT_EQ(ended_abnormally(c.wait_status), c.abnormal) << c.text;
    EXPECT_EQ(exit_status(c.wait_status), c.status) << c.text;
  }
}

}  // namespace
}  // namespace harness::platform
