// End-to-end tests of runs that meet hostile tests: names and output a
// report must carry, tests that end or crash the process, threads that
// outlive their test, closed pipes and descriptors.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "e2e_driver.hpp"

namespace {

using e2e::Invocation;
using e2e::Outcome;

// End-to-end tests that run fixture programs through e2e::run and check what a CI server, a shell
// or a user would see when tests misbehave. Each test builds an Invocation with one of the helpers
// below: a fixture binary from the fixture directory, or a /bin/sh command run after cd into that
// directory. Results are judged by exit status, by substrings, or by comparing normalised output
// with golden files. Reports are first written to a file in the fixture directory and passed
// through report_check.py, and the checker's output is what gets compared. A few tests spawn and
// signal the runner themselves with POSIX calls.
Invocation fixture(const std::string& name, std::vector<std::string> args, std::vector<std::string> env = {}) {
  return Invocation{E2E_FIXTURE_DIR, "fixture_" + name, std::move(args), std::move(env)};
}

// A shell command run in the fixture directory.
Invocation shell(const std::string& command) { return Invocation{"/bin", "sh", {"-c", "cd " E2E_FIXTURE_DIR " && " + command}, {}}; }

// The flag goes in front of the caller's arguments. Every call in this file also passes
// kUnstableEnv as the environment.
std::vector<std::string> unstable(std::vector<std::string> args) {
  args.insert(args.begin(), "-Zunstable-options");
  return args;
}

// Passed as the environment of every unstable() run here, so the run accepts -Zunstable-options.
const std::vector<std::string> kUnstableEnv{"ZIMBEL_BOOTSTRAP=1"};

// An empty message from compare_with_golden means a match. On a mismatch the full text follows the
// message, so the failure shows what was produced.
void expect_golden(const std::string& golden, const std::string& text) {
  const std::string message = e2e::compare_with_golden(golden, text);
  EXPECT_TRUE(message.empty()) << message << "\n" << text;
}

// What a CI server reads from a report: report_check.py's view of it.
std::string checked_report(const std::string& mode, const std::string& report, const std::string& file) {
  // The file sits in the shared fixture directory, and a later call with the same name overwrites
  // it, as both reports.json calls do. The ofstream is a temporary, so it is flushed and closed at
  // the end of this statement, before python3 reads the file.
  const std::string path = std::string(E2E_FIXTURE_DIR) + "/" + file;
  std::ofstream(path, std::ios::binary) << report;
  // The checker must exit 0. Its standard output is returned, for callers to normalise against a
  // golden or to ignore.
  const Outcome checked = e2e::run(Invocation{"/usr/bin", "python3", {E2E_SOURCE_DIR "/tests/e2e/report_check.py", mode, path}, {}});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  return checked.out;
}

// Decided at compile time by E2E_INSTRUMENTED; only the address-space-limit test consults it.
bool sanitized() {
#if defined(E2E_INSTRUMENTED)
  return true;
#else
  return false;
#endif
}

TEST(Reports, JunitIsWellFormedForAnyNameMessageAndOutput) {
  // The golden holds report_check.py's view of the XML, not the raw report.
  const Outcome outcome = e2e::run(fixture("reports", unstable({"--test-threads=1", "--format=junit"}), kUnstableEnv));
  EXPECT_EQ(outcome.status, 101);
  expect_golden("reports_junit_check.out", e2e::normalise(checked_report("junit", outcome.out, "reports.xml")));
  // The plain thread's lines are kept, on standard error.
  EXPECT_NE(outcome.err.find("from a plain thread\n"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("printf from a plain thread\n"), std::string::npos) << outcome.err;
}

TEST(Reports, JsonStreamHoldsOnlyJsonWhateverTestsPrint) {
  // The four-thread run only has to pass the checker. The golden is taken from the one-thread run
  // that follows.
  const Outcome outcome = e2e::run(fixture("reports", unstable({"--test-threads=4", "--format=json"}), kUnstableEnv));
  EXPECT_EQ(outcome.status, 101);
  checked_report("json", outcome.out, "reports.json");
  const Outcome serial = e2e::run(fixture("reports", unstable({"--test-threads=1", "--format=json"}), kUnstableEnv));
  expect_golden("reports_json_check.out", e2e::normalise(checked_report("json", serial.out, "reports.json")));
  EXPECT_NE(serial.err.find("from a plain thread\n"), std::string::npos) << serial.err;
}

TEST(Reports, PrettyOutputStillShowsAPlainThreadsLinesOnStandardOutput) {
  // Default (pretty) format with one test, selected by its exact name.
  const Outcome outcome = e2e::run(fixture("reports", {"--test-threads=1", "--exact", "stray::plain_thread"}));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("from a plain thread\n"), std::string::npos) << outcome.out;
}

TEST(Pipes, AClosedPipeIsAnIoErrorWithStatus101) {
  // The shell writes the fixture's status to status.txt and its stderr to err.txt, because a
  // pipeline's own status would be that of head. head leaves after one byte, so later writes fail
  // with EPIPE (errno 32). Both -q and --list expect the same listing message and status 101.
  for (const std::string args : {"-q", "--list"}) {
    // The reader takes one byte and goes; the suite has 100,000 lines to say.
    const Outcome outcome = e2e::run(
        shell("(./fixture_many " + args + " 2>err.txt; echo $? >status.txt) | head -c 1 >/dev/null; cat status.txt err.txt"));
    // Expected output is status.txt followed by err.txt.
    EXPECT_EQ(outcome.out, "101\nerror: io error when listing tests: errno 32 (BrokenPipe): Broken pipe\n") << args;
  }
}

TEST(Descriptors, AClosedStandardOutputNeverReachesTheLogFile) {
  // >&- starts the fixture with standard output closed, and echo prints its status. The log must
  // still equal the golden of a normal serial run.
  const Outcome outcome = e2e::run(shell("./fixture_basic --test-threads=1 --logfile closed.log >&-; echo $?"));
  EXPECT_EQ(outcome.out, "101\n");
  expect_golden("basic_serial.log", e2e::normalise(e2e::read_file(E2E_FIXTURE_DIR "/closed.log")));
}

// golden names both the .out and .err goldens; status is the expected exit status.
struct FatalCase {
  std::string golden;
  std::vector<std::string> args;
  int status;
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.golden; }

class Fatal : public testing::TestWithParam<FatalCase> {};

// The run ends, and standard error names the tests that were running.
TEST_P(Fatal, NamesTheRunningTests) {
  const FatalCase& c = GetParam();
  const Outcome outcome = e2e::run(fixture("fatal", c.args));
  EXPECT_EQ(outcome.status, c.status);
  expect_golden(c.golden + ".out", e2e::normalise(outcome.out));
  expect_golden(c.golden + ".err", e2e::normalise(outcome.err));
}

// Exits expect 101, and crashes expect 128 plus the signal's number. The two-thread cases add
// crash::waits so another test is still running when the crash comes, and standard error must name
// both.
const FatalCase kFatalCases[] = {
    {"fatal_exit", {"--test-threads=1", "--exact", "a::passes", "exit::zero"}, 101},
    {"fatal_quick_exit", {"--test-threads=1", "--exact", "exit::quick"}, 101},
    {"fatal_abort", {"--test-threads=2", "--exact", "crash::abort", "crash::waits", "-q"}, 128 + SIGABRT},
    {"fatal_segv", {"--test-threads=2", "--exact", "crash::segv", "crash::waits", "-q"}, 128 + SIGSEGV},
    {"fatal_fpe", {"--test-threads=1", "--exact", "crash::fpe"}, 128 + SIGFPE},
    {"fatal_stack_overflow", {"--test-threads=1", "--exact", "crash::stack_overflow"}, 128 + SIGSEGV},
};

INSTANTIATE_TEST_SUITE_P(Runs, Fatal, testing::ValuesIn(kFatalCases),
                         [](const testing::TestParamInfo<FatalCase>& info) { return info.param.golden; });

// Even when a test ends the process mid-run, the JSON stream must still pass the checker.
TEST(Fatal, JsonRunEndedByExitKeepsEveryLineJson) {
  const Outcome outcome = e2e::run(fixture("fatal", unstable({"--test-threads=1", "--format=json", "--exact", "a::passes", "exit::zero"}), kUnstableEnv));
  EXPECT_EQ(outcome.status, 101);
  checked_report("json", outcome.out, "fatal.json");
}

TEST(Memory, APanicWhileMemoryIsShortFailsOnlyItsTest) {
  const Outcome outcome = e2e::run(fixture("oom", {"--test-threads=1"}));
  EXPECT_EQ(outcome.status, 101);
  expect_golden("oom_serial.out", e2e::normalise(outcome.out));
  expect_golden("oom_serial.err", e2e::normalise(outcome.err));
}

TEST(Threads, APanicAfterItsTestEndedNeverEndsTheRun) {
  const Outcome outcome = e2e::run(fixture("threads", {"--test-threads=1", "late::"}));
  EXPECT_EQ(outcome.status, 101);
  expect_golden("threads_late.out", e2e::normalise(outcome.out));
  expect_golden("threads_late.err", e2e::normalise(outcome.err));
}

// With capture, the golden is exact. With --no-capture, lines go straight to the two streams, so
// only their presence is checked.
TEST(Threads, SyncWithStdioOffLosesNoOutput) {
  const Outcome captured = e2e::run(fixture("threads", {"--test-threads=1", "sync::"}));
  EXPECT_EQ(captured.status, 101);
  expect_golden("threads_sync.out", e2e::normalise(captured.out));
  const Outcome direct = e2e::run(fixture("threads", {"--test-threads=1", "--no-capture", "sync::"}));
  for (const char* line : {"a after sync_with_stdio(false)\n", "b cout\n"})
    EXPECT_NE(direct.out.find(line), std::string::npos) << line << direct.out;
  EXPECT_NE(direct.err.find("b cerr\n"), std::string::npos) << direct.err;
}

// Every line of every test arrives whole, once, in its own test's output.
TEST(Stress, NoLineIsTornLostOrMisattributed) {
  // Group 1 holds the section's test name. Each line's own prefix must equal it, which catches a
  // line landing in another test's section.
  const std::regex header(R"(^---- (stress::t\d{3}) stdout ----$)");
  const std::regex line_form(
      R"(^(stress::t\d{3}) (helper-cout \d+ h{40}|helper-printf \d+ H{40}|puts \d+ p{40}|stderr \d+ e{40}|cerr \d+|wcout \d+)$)");
  // The same checks run serially, with a few threads, and with many.
  for (const std::string threads : {"1", "3", "16"}) {
    const Outcome outcome = e2e::run(fixture("stress", {"--show-output", "--test-threads", threads}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto sections = e2e::output_sections(outcome.out, header);
    for (const auto& [name, lines] : sections) {
      for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, line_form)) << "torn: " << line;
        ASSERT_EQ(match[1], name) << line;
      }
    }
    // This runs after the per-line checks: 150 tests of 240 lines each.
    ASSERT_EQ(sections.size(), 150u) << threads;
    for (const auto& [name, lines] : sections) {
      ASSERT_EQ(lines.size(), 240u) << name;
      // Numbered lines: 240 different ones means none lost or doubled.
      EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 240u) << name;
    }
  }
}

TEST(ChildProcesses, OutputThatCannotBeBufferedFailsTheTestInsteadOfHanging) {
  if (sanitized()) GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
  // ulimit caps virtual memory, so buffering the child's flood runs out of memory. exec makes the
  // shell's status the fixture's.
  Invocation run = shell("ulimit -v 400000 && exec ./fixture_orphans --test-threads=1 --exact child::floods");
  run.timeout_seconds = 120;
  const Outcome outcome = e2e::run(run);
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.status, 101);
  EXPECT_NE(outcome.out.find("test child::floods ... FAILED"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("failed to collect the output of the child process: out of memory"), std::string::npos)
      << outcome.out;
}

// Signal 0 only tests whether the pid exists; ESRCH means no such process.
bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(ChildProcesses, NoChildOutlivesARunnerThatIsStopped) {
  // SIGKILL cannot be caught by the runner, yet its child must still disappear.
  for (const int sig : {SIGTERM, SIGINT, SIGKILL}) {
    const std::string pid_file = std::string(E2E_FIXTURE_DIR) + "/child_pid_" + std::to_string(sig);
    // A file left by an earlier run would end the poll below before this run's child starts.
    std::remove(pid_file.c_str());
    const std::string program = std::string(E2E_FIXTURE_DIR) + "/fixture_orphans";
    const std::string env_pid = "CHILD_PID_FILE=" + pid_file;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--exact"),
                    const_cast<char*>("child::sleeps"), nullptr};
    // The runner's whole environment is this one variable.
    char* envp[] = {const_cast<char*>(env_pid.c_str()), nullptr};
    pid_t runner = 0;
    ASSERT_EQ(::posix_spawn(&runner, program.c_str(), nullptr, nullptr, argv, envp), 0);
    std::string pid_text;
    // Polls every 10 ms, up to 3000 times (30 s), until the child test has written its pid.
    for (int tries = 0; tries < 3000 && pid_text.empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      pid_text = e2e::read_file(pid_file);
    }
    ASSERT_FALSE(pid_text.empty()) << "the child test never started";
    const pid_t child = static_cast<pid_t>(std::stol(pid_text));
    ::kill(runner, sig);
    int status = 0;
    ::waitpid(runner, &status, 0);
    bool gone = false;
    // After the runner is reaped, the child gets up to 500 × 10 ms = 5 s to go.
    for (int tries = 0; tries < 500 && !gone; ++tries) {
      gone = process_gone(child);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "signal " << sig;
    // Keeps a surviving child from outliving the test suite.
    if (!gone) ::kill(child, SIGKILL);
  }
}

TEST(Terminal, ATermEntryThatIsAFifoIsSkipped) {
  // Makes a terminfo tree in which the entry for fifoterm, under its first-letter directory f, is
  // a FIFO. Opening it for reading would block with no writer. mkdir and mkfifo failures, such as
  // the paths already existing on a rerun, are ignored.
  const std::string dir = std::string(E2E_FIXTURE_DIR) + "/fifo_terminfo";
  ::mkdir(dir.c_str(), 0755);
  ::mkdir((dir + "/f").c_str(), 0755);
  ::mkfifo((dir + "/f/fifoterm").c_str(), 0644);
  for (const char* color : {"always", "auto"}) {
    Invocation run = fixture("basic", {"--color", color, "--exact", "alpha::passes"}, {"TERM=fifoterm", "TERMINFO=" + dir});
    // A hang on the FIFO shows as timed_out instead of stalling the suite.
    run.timeout_seconds = 30;
    const Outcome outcome = e2e::run(run);
    ASSERT_FALSE(outcome.timed_out) << color;
    EXPECT_EQ(outcome.status, 0) << color;
    // No ESC byte means no colour, even with --color always.
    EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << color;
  }
}

TEST(Embedding, APanicOnTheMainThreadOfTestMainEndsWith101) {
  // VREK_TEST_THREADS=0 makes the harness panic on the main thread. normalise turns the source
  // position into {line}:{col}.
  const Outcome outcome = e2e::run(fixture("embedded", {}, {"VREK_TEST_THREADS=0"}));
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(e2e::normalise(outcome.err),
            "thread 'main' panicked at harness/selection/concurrency.cpp:{line}:{col}:\n"
            "VREK_TEST_THREADS is `0`, should be a positive integer.\n");
}

}  // namespace
