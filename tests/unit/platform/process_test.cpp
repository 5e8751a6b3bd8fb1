// Child processes: separate collection of large output on both streams,
// environment, statuses, spawn failures, children stopped at a deadline
// and grandchildren that keep the output pipes open. The child is this test binary,
// switched into a child role by an environment variable before main runs.
#include "harness/platform/process.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/unit/platform/fd_redirect.hpp"
#include "harness/platform/system.hpp"

namespace harness::platform {
namespace {

// Runs this test binary as a child through run_child and checks what comes back: the exit or
// signal status, stdout and stderr collected separately or left on the parent's streams, the
// merged environment, the timed_out flag, and spawn errors reported as IoError kinds. A static
// initializer reads kRoleVariable before gtest's main, so a child started with it set runs
// act_as_child and exits without running any test. Each test passes the role through the extra
// environment list, and self() supplies the path of the running executable. kRoleVariable names
// the variable that selects the role.
constexpr const char* kRoleVariable = "HARNESS_PLATFORM_TEST_CHILD";
// With both streams far over a pipe's capacity, the collected output only completes if the parent
// drains both pipes while the child is still writing.
constexpr std::size_t kBig = 200 * 1024;  // past a pipe's 64 KiB on both streams

// Loops over partial writes until every byte is out; a failed or zero-byte write ends the child
// with status 90, since a child role has no test through which to report it.
void write_fd(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) ::_exit(90);
    done += static_cast<std::size_t>(n);
  }
}

// The child roles; each ends the process itself.
[[noreturn]] void act_as_child(const std::string& role) {
  // Writes kBig / 1024 = 200 rounds of 1 KiB to each stream, then exits 3 so the test has a
  // non-zero status to check next to the 200 KiB of 'o' and of 'e'.
  if (role == "big") {
    // Alternate small pieces so both pipes fill at the same time.
    const std::string out(1024, 'o');
    const std::string err(1024, 'e');
    for (std::size_t i = 0; i < kBig / 1024; ++i) {
      write_fd(STDOUT_FILENO, out);
      write_fd(STDERR_FILENO, err);
    }
    ::_exit(3);
  }
  // Prints the extra variable and HOME joined by '|', with <unset> for a missing one, then exits 0
  // only if the first read of stdin returns end of file.
  if (role == "env") {
    const char* extra = std::getenv("HARNESS_PLATFORM_TEST_EXTRA");
    const char* home = std::getenv("HOME");
    write_fd(STDOUT_FILENO, std::string(extra ? extra : "<unset>") + "|" + (home ? home : "<unset>"));
    char byte;
    ::_exit(::read(STDIN_FILENO, &byte, 1) == 0 ? 0 : 1);  // stdin is /dev/null
  }
  if (role == "abort") {
    // Restoring the default action first makes the process die by SIGABRT even if a handler for it
    // was installed in this binary.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
  }
  // Writes one line to whatever descriptor 1 the child inherited, to show where uncollected output
  // goes.
  if (role == "inherit") {
    write_fd(STDOUT_FILENO, "inherited\n");
    ::_exit(0);
  }
  // Both print a line and then wait for signals forever; deaf ignores SIGTERM, so only SIGKILL can
  // end it, which shows which signal run_child had to use.
  if (role == "hang" || role == "deaf") {
    if (role == "deaf") std::signal(SIGTERM, SIG_IGN);
    write_fd(STDOUT_FILENO, "hanging\n");
    for (;;) ::pause();
  }
  if (role == "daemon") {
    // A grandchild that keeps both output pipes open long after we end.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::sleep(600);
      ::_exit(0);
    }
    write_fd(STDOUT_FILENO, std::to_string(pid));
    ::_exit(4);
  }
  ::_exit(99);
}

// Runs before gtest's main: a child started by these tests never reaches it.
const bool child_role_checked = [] {
  // Any non-null value takes over the process here; act_as_child never returns, so only the parent
  // reaches the true result.
  if (const char* role = std::getenv(kRoleVariable)) act_as_child(role);
  return true;
}();

std::string self() {
  char path[4096];
  // readlink writes no terminator, so the length n builds the string; a failed read yields an
  // empty path.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

TEST(ProcessTest, CollectsLargeOutputOnBothStreamsSeparately) {
  // Reading the flag confirms that the initializer ran and returned in this, the parent, process.
  ASSERT_TRUE(child_role_checked);
  // The final true asks for both streams to be collected into out and err instead of being
  // inherited.
  auto child = run_child(self(), {{kRoleVariable, "big"}}, true);
  ASSERT_TRUE(child.has_value()) << child.error().debug();
  ASSERT_TRUE(WIFEXITED(child->wait_status));
  EXPECT_EQ(WEXITSTATUS(child->wait_status), 3);
  EXPECT_EQ(child->out, std::string(kBig, 'o'));
  EXPECT_EQ(child->err, std::string(kBig, 'e'));
}

TEST(ProcessTest, ExtraVariablesJoinAndOverrideTheEnvironment) {
  auto child = run_child(self(),
                         {{kRoleVariable, "env"},
                          {"HARNESS_PLATFORM_TEST_EXTRA", "extra value"},
                          {"HOME", "/overridden/home"}},
                         true);
  ASSERT_TRUE(child.has_value()) << child.error().debug();
  // Both a new variable and one the parent already has, HOME, reach the child with the given
  // values, and nothing is written to stderr.
  EXPECT_EQ(child->out, "extra value|/overridden/home");
  EXPECT_EQ(child->err, "");
  ASSERT_TRUE(WIFEXITED(child->wait_status));
  EXPECT_EQ(WEXITSTATUS(child->wait_status), 0) << "stdin was not the null device";
}

TEST(ProcessTest, MergedEnvironmentReplacesInPlaceAndAppendsTheRest) {
  // Traced: B and A are named in extra, so B=2 and A=1 leave base, while AB=3 stays because the
  // names are matched whole, not by prefix, and C without '=' stays too. The extra entries follow:
  // D given twice keeps its last value, four, and A's empty value still yields A=.
  const std::vector<std::string> base = {"A=1", "B=2", "AB=3", "C"};
  const EnvList extra = {{"B", "two"}, {"D", "4"}, {"D", "four"}, {"A", ""}};
  EXPECT_EQ(merged_environment(base, extra),
            (std::vector<std::string>{"AB=3", "C", "B=two", "D=four", "A="}));
}

// The abort role dies by signal, so the status carries SIGABRT and not an exit code.
TEST(ProcessTest, ASignalledChildReportsItsSignal) {
  auto child = run_child(self(), {{kRoleVariable, "abort"}}, true);
  ASSERT_TRUE(child.has_value()) << child.error().debug();
  ASSERT_TRUE(WIFSIGNALED(child->wait_status));
  EXPECT_EQ(WTERMSIG(child->wait_status), SIGABRT);
}

TEST(ProcessTest, WithoutCollectionTheChildWritesToOurStreams) {
  // seen holds what the redirect of descriptor 1 received until finish; with collection off the
  // child's line lands there, and out stays empty.
  testing::FdRedirect out(STDOUT_FILENO);
  auto child = run_child(self(), {{kRoleVariable, "inherit"}}, false);
  const std::string seen = out.finish();
  ASSERT_TRUE(child.has_value()) << child.error().debug();
  EXPECT_EQ(child->out, "");
  EXPECT_EQ(seen, "inherited\n");
}

TEST(ProcessTest, AChildStillRunningAtItsDeadlineIsStopped) {
  struct Case {
    const char* role;
    bool collect;
    int signal;  // SIGKILL for a child that ignores SIGTERM
  };
  // Covers both roles with and without collection; the deadline is 100 ms after the call, and
  // SIGKILL is expected only for deaf, which ignores SIGTERM.
  for (const Case c : {Case{"hang", true, SIGTERM}, Case{"deaf", true, SIGKILL}, Case{"hang", false, SIGTERM},
                       Case{"deaf", false, SIGKILL}}) {
    SCOPED_TRACE(std::string(c.role) + (c.collect ? " collected" : " inherited"));
    testing::FdRedirect out(STDOUT_FILENO);
    auto child = run_child(self(), {{kRoleVariable, c.role}}, c.collect,
                           std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
    const std::string seen = out.finish();
    ASSERT_TRUE(child.has_value()) << child.error().debug();
    EXPECT_TRUE(child->timed_out);
    ASSERT_TRUE(WIFSIGNALED(child->wait_status));
    EXPECT_EQ(WTERMSIG(child->wait_status), c.signal);
    // What it wrote before the deadline is kept.
    EXPECT_EQ(c.collect ? child->out : seen, "hanging\n");
  }
}

TEST(ProcessTest, AChildThatEndsInTimeIsNotTimedOut) {
  // A 600-second deadline is far beyond the abort role's run time, so timed_out stays false and
  // the status is the child's own SIGABRT.
  auto child = run_child(self(), {{kRoleVariable, "abort"}}, true,
                         std::chrono::steady_clock::now() + std::chrono::seconds(600));
  ASSERT_TRUE(child.has_value()) << child.error().debug();
  EXPECT_FALSE(child->timed_out);
  EXPECT_EQ(WTERMSIG(child->wait_status), SIGABRT);
}

TEST(ProcessTest, AGrandchildHoldingThePipesIsNotWaitedFor) {
  // run_child returns once the child has exited with 4, even though the grandchild still holds the
  // pipes open.
  auto child = run_child(self(), {{kRoleVariable, "daemon"}}, true);
  ASSERT_TRUE(child.has_value()) << child.error().debug();
  EXPECT_FALSE(child->timed_out);
  EXPECT_EQ(WEXITSTATUS(child->wait_status), 4);
  // out holds only the grandchild's pid as text; kill returning 0 shows that the grandchild was
  // still alive, and SIGKILL then ends it.
  const pid_t grandchild = std::stoi(child->out);
  EXPECT_EQ(::kill(grandchild, SIGKILL), 0);  // it was still running
}

// Each case fails before any status exists: a missing absolute path or an unresolvable bare name
// gives NotFound, a file that is not executable gives PermissionDenied, and a NUL in the program
// or in a value, an empty name or a name containing '=' gives InvalidInput.
TEST(ProcessTest, SpawnFailuresAreErrorsNotStatuses) {
  struct Case {
    std::string program;
    EnvList env;
    support::IoErrorKind kind;
  };
  const std::vector<Case> cases = {
      {"/nonexistent/dir/program", {}, support::IoErrorKind::NotFound},
      {"no-such-program-for-harness-tests", {}, support::IoErrorKind::NotFound},
      {"/dev/null", {}, support::IoErrorKind::PermissionDenied},
      {std::string("/bin/true\0x", 11), {}, support::IoErrorKind::InvalidInput},
      {"/bin/true", {{"", "x"}}, support::IoErrorKind::InvalidInput},
      {"/bin/true", {{"A=B", "x"}}, support::IoErrorKind::InvalidInput},
      {"/bin/true", {{"A", std::string("x\0y", 3)}}, support::IoErrorKind::InvalidInput},
  };
  for (const auto& c : cases) {
    auto child = run_child(c.program, c.env, true);
    ASSERT_FALSE(child.has_value()) << c.program;
    EXPECT_EQ(child.error().kind, c.kind) << c.program << ": " << child.error().debug();
  }
}

TEST(ProcessTest, AvailableCpusCountsTheAffinityMask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 means the calling thread; the CPU count in its affinity mask must equal available_cpus,
  // and a running process has at least one CPU.
  ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(available_cpus(), static_cast<std::size_t>(CPU_COUNT(&set)));
  EXPECT_GE(available_cpus(), 1u);
}

}  // namespace
}  // namespace harness::platform
