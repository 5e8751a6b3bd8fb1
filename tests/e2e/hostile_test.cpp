// End-to-end tests of runs whose tests turn on their own process: they fork
// and let the copy run on, end their own thread, leave no memory for the
// harness, block signals or take the fatal signals' handlers away. Every
// run is made with a thread per test and with reused workers, and must
// print the same either way; none may hang.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e_driver.hpp"

namespace {

using e2e::Invocation;
using e2e::Outcome;

struct HostileCase {
  std::string golden;  // golden/<golden>.out and .err
  std::string fixture;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> env = {};
};

// A forked copy that calls exit() would run a sanitized build's leak check
// on memory that only the original's threads can reach.
const std::vector<std::string> kNoLeakCheck{"LSAN_OPTIONS=detect_leaks=0"};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.golden; }

class Hostile : public testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, TheRunEndsAsGoldenInEveryWorkerMode) {
  const HostileCase& c = GetParam();
  for (const std::string mode : {"HARNESS_REUSE_THREADS=0", "HARNESS_REUSE_THREADS=1"}) {
    Invocation run{E2E_FIXTURE_DIR, "fixture_" + c.fixture, c.args, c.env};
    run.env.push_back(mode);
    run.timeout_seconds = 30;
    const Outcome outcome = e2e::run(run);
    ASSERT_FALSE(outcome.timed_out) << mode << "\n" << outcome.out << outcome.err;
    EXPECT_EQ(outcome.status, c.status) << mode;
    for (const auto& [suffix, text] : {std::pair{".out", outcome.out}, std::pair{".err", outcome.err}}) {
      const std::string message = e2e::compare_with_golden(c.golden + suffix, e2e::normalise(text));
      EXPECT_TRUE(message.empty()) << mode << "\n" << message << "\n" << text;
    }
  }
}

const HostileCase kHostileCases[] = {
    // A forked copy ends with its body: 0 when the body returns, 101 when
    // it fails, by its own exit() or crash otherwise; it never runs
    // another section, test or report, and its output is its own.
    {"hostile_fork", "hostile", {"--test-threads=1", "fork::"}, 0, kNoLeakCheck},
    // A test whose thread ends fails; with one worker, every such test
    // costs the pool its worker, which must be replaced.
    {"hostile_thread_exit", "hostile", {"--test-threads=1", "thread::"}, 101},
    // Results still arrive while the test's thread can allocate nothing.
    {"hostile_starved", "starved", {"--test-threads=1"}, 101},
    // A crash after a test blocked every signal, ignored SIGSEGV or reset
    // the handlers is still reported with the crashing test's name.
    {"hostile_blocked_then_fault",
     "hostile",
     {"--test-threads=1", "--exact", "signals::blocks_all", "signals::z_faults"},
     128 + SIGSEGV},
    {"hostile_ignored_then_fault",
     "hostile",
     {"--test-threads=1", "--exact", "signals::ignores_segv", "signals::z_faults"},
     128 + SIGSEGV},
    {"hostile_reset_then_abort",
     "hostile",
     {"--test-threads=1", "--exact", "signals::resets_handlers", "signals::z_aborts"},
     128 + SIGABRT},
    // In child processes: exit(50), the pass status, fails; a test process
    // whose body forks or ends its thread behaves as above.
    {"hostile_child", "hostile_child", {"--test-threads=1"}, 101, kNoLeakCheck},
};

INSTANTIATE_TEST_SUITE_P(Runs, Hostile, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.golden; });

}  // namespace
