// Running one test: ignored tests answered at once, output capture, panics,
// execution time, and the child-process mode (refusals, spawn failures and
// the output and status protocol with a stand-in child program).
#include "harness/execution/run_test.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "harness/platform/capture.hpp"
#include "harness/platform/panic.hpp"
#include "tests/unit/execution/event_log.hpp"
#include "tests/unit/platform/fd_redirect.hpp"

namespace harness::execution {
namespace {

using namespace std::chrono_literals;
using Kind = model::TestResult::Kind;
using platform::testing::FdRedirect;
using testing::make_test;

// Each test gets the stream dispatch installed and the program path saved; TearDown drops any
// panic hook a test set and restores the path, so tests that silence panics or point the child
// program at a script do not affect the next test.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::install_stream_dispatch();
    // Saved because the child-mode tests below call set_program_path with scripts or a missing
    // file, and TearDown must put the real path back.
    saved_program_ = program_path();
  }
  void TearDown() override {
    (void)platform::take_hook();
    set_program_path(saved_program_);
  }

  // An empty hook, so tests that panic on purpose print no report into the captured output or the
  // test log.
  static void silence_panics() {
    platform::set_hook([](const platform::PanicInfo&) {});
  }

  // Runs the test as the run loop would and returns its one completion,
  // after joining the worker (if any).
  model::CompletedTest run(model::TestDescAndFn test, const cli::TestOpts& opts = {}, bool force_ignore = false,
                           RunMode mode = RunMode::InProcess) {
    // A fresh channel per call keeps the completions of one run apart from any other run.
    auto [sender, receiver] = platform::channel<model::CompletedTest>();
    // The fixed id 4 is checked by the capture test to come back unchanged in the completion.
    auto handle = run_test(opts, force_ignore, 4, std::move(test), mode, sender);
    // Recorded for the tests that check whether the test got its own worker thread; measured
    // benchmarks get none.
    handle_returned_ = handle.has_value();
    // Joining first means a worker's completion is already sent when recv_until runs; the 5-second
    // deadline only guards against a run that never completes.
    if (handle) handle->join();
    auto completed = receiver.recv_until(std::chrono::steady_clock::now() + 5s);
    EXPECT_TRUE(completed.has_value()) << "no completion";
    // With no completion a default CompletedTest is returned, so the caller's checks fail instead
    // of reading an empty value.
    if (!completed.value) return {};
    // A zero-wait receive: any second message already queued means run_test reported the test
    // twice.
    EXPECT_FALSE(receiver.recv_until(std::chrono::steady_clock::now()).has_value()) << "a second completion";
    return std::move(*completed.value);
  }

  bool handle_returned_ = false;

 private:
  std::string saved_program_;
};

// Ignoring wins over everything, benchmarks and measured time included.
TEST_F(RunTest, IgnoredTestsAnswerAtOnceWithoutRunning) {
  struct Case {
    const char* label;
    bool ignore;
    bool force_ignore;
    bool bench;
  };
  // Three ways a test ends up ignored: its own flag, the force_ignore argument, and an ignored
  // benchmark.
  const Case cases[] = {
      {"ignored", true, false, false},
      {"force-ignored", false, true, false},
      {"ignored benchmark", true, false, true},
  };
  // Static so the lambdas below can set it without capturing anything; it is reset at the top of
  // each case.
  static std::atomic<bool> ran{false};
  for (const Case& c : cases) {
    ran = false;
    auto fn = c.bench ? model::TestFn::static_bench([](bench::Bencher&) -> model::TestOutcome {
      ran = true;
      return {};
    })
                      : model::TestFn::static_test([]() -> model::TestOutcome {
                          ran = true;
                          return {};
                        });
    cli::TestOpts opts;
    opts.time_options = model::TestTimeOptions{};  // even when time is measured
    auto [sender, receiver] = platform::channel<model::CompletedTest>();
    // Called directly rather than through run() because an ignored test must come back without a
    // handle and with its completion already queued.
    auto handle = run_test(opts, c.force_ignore, 9, make_test("skip", std::move(fn), c.ignore), RunMode::InProcess,
                           sender);
    EXPECT_FALSE(handle) << c.label;
    // Sent before run_test returned: no waiting needed.
    auto completed = receiver.recv_until(std::chrono::steady_clock::now());
    ASSERT_TRUE(completed.has_value()) << c.label;
    EXPECT_EQ(completed.value->id, 9u) << c.label;
    EXPECT_EQ(completed.value->result.kind, Kind::Ignored) << c.label;
    // Empty even though time_options is set above.
    EXPECT_FALSE(completed.value->exec_time) << c.label;
    EXPECT_EQ(completed.value->stdout, "") << c.label;
    EXPECT_FALSE(ran) << c.label;
  }
}

// Prints through the iostreams and the C streams, on both standard streams.
model::TestFn printing_body() {
  // The printf output has no line end, so the expected strings show that C-stream bytes land in
  // order between the iostream writes; the fflush pushes them out before the stderr write.
  return model::TestFn::static_test([]() -> model::TestOutcome {
    std::cout << "line one\n";
    std::printf("%d", 42);
    std::fflush(stdout);
    std::cerr << " on stderr\n";
    return {};
  });
}

TEST_F(RunTest, CapturedOutputIsExactlyThePrintedBytes) {
  const auto completed = run(make_test("printer", printing_body()));
  EXPECT_TRUE(handle_returned_) << "a test runs on its own thread";
  EXPECT_EQ(completed.id, 4u);
  EXPECT_EQ(completed.result.kind, Kind::Ok);
  // Both streams are captured into one string in print order: "line one\n", then "42", then " on
  // stderr\n".
  EXPECT_EQ(completed.stdout, "line one\n42 on stderr\n");
}

TEST_F(RunTest, WithoutCaptureTheOutputGoesToTheRealStreamAndTheCompletionIsEmpty) {
  cli::TestOpts opts;
  opts.nocapture = true;
  // FdRedirect collects what reaches descriptors 1 and 2; finish() ends the redirect and returns
  // those bytes.
  FdRedirect out(1);
  FdRedirect err(2);
  const auto completed = run(make_test("printer", printing_body()), opts);
  const std::string real_out = out.finish();
  const std::string real_err = err.finish();
  EXPECT_EQ(completed.result.kind, Kind::Ok);
  // With nocapture the completion carries no output at all; everything went to the real streams.
  EXPECT_EQ(completed.stdout, "");
  EXPECT_EQ(real_out, "line one\n42");
  EXPECT_EQ(real_err, " on stderr\n");
}

TEST_F(RunTest, APanicIsJudgedAndItsReportLandsInTheCapturedOutput) {
  (void)platform::take_hook();  // the default report is what is checked
  // The body never returns normally; platform::panic leaves it.
  const auto completed = run(make_test("panicky", model::TestFn::static_test([]() -> model::TestOutcome {
    std::cout << "before\n";
    platform::panic("boom");
  })));
  EXPECT_EQ(completed.result.kind, Kind::Failed);
  // The default report names the thread after the test, followed by a location and the message on
  // its own line.
  EXPECT_TRUE(completed.stdout.starts_with("before\nthread 'panicky' panicked at ")) << completed.stdout;
  EXPECT_TRUE(completed.stdout.ends_with(":\nboom\n")) << completed.stdout;
}

TEST_F(RunTest, BodyFailuresAreJudgedAgainstTheExpectation) {
  silence_panics();
  auto expected_panic = make_test("expects", model::TestFn::static_test([]() -> model::TestOutcome {
    platform::panic("expected boom");
  }));
  // The expected message only has to appear within the panic message: "expected boom" passes
  // against "boom".
  expected_panic.desc.should_panic = model::ShouldPanicMode::with_message("boom");
  EXPECT_EQ(run(std::move(expected_panic)).result.kind, Kind::Ok);

  auto returned = make_test("returns", model::TestFn::static_test([]() -> model::TestOutcome {
    return std::unexpected(std::string("boom"));
  }));
  returned.desc.should_panic = model::ShouldPanicMode::with_message("boom");
  EXPECT_EQ(run(std::move(returned)).result.kind, Kind::Ok) << "a failure text counts as a panic with that text";

  EXPECT_EQ(run(make_test("fails", testing::failing())).result.kind, Kind::Failed);
}

// A unit test over its 100 ms critical threshold.
model::TestDescAndFn slow_unit_test() {
  // 120 ms is above the 100 ms unit threshold, so the timed run below fails on time alone.
  auto test = make_test("slow", model::TestFn::static_test([]() -> model::TestOutcome {
    std::this_thread::sleep_for(120ms);
    return {};
  }));
  // The Unit kind selects the unit threshold from the three passed in TestTimeOptions.
  test.desc.test_type = model::TestKind::Unit;
  return test;
}

// The same over-limit test passes when time is not measured at all.
TEST_F(RunTest, TimeIsMeasuredAndJudgedOnlyWithTimeOptions) {
  const auto untimed = run(slow_unit_test());
  EXPECT_FALSE(untimed.exec_time);
  EXPECT_EQ(untimed.result.kind, Kind::Ok);

  cli::TestOpts opts;
  opts.time_options = model::TestTimeOptions{true, model::kUnitThreshold, model::kIntegrationThreshold,
                                             model::kDoctestThreshold};
  const auto timed = run(slow_unit_test(), opts);
  ASSERT_TRUE(timed.exec_time);
  // At least the sleep, since the measurement wraps the whole body.
  EXPECT_GE(timed.exec_time->value, 120ms);
  EXPECT_EQ(timed.result.kind, Kind::TimedFailed);
}

// A dynamic body has no name a child process could find it by.
TEST_F(RunTest, DynamicBodiesCannotRunInAChildProcess) {
  silence_panics();
  // Both dynamic kinds are checked: a plain test and a benchmark converted to a test.
  const model::TestFn::Kind kinds[] = {model::TestFn::Kind::DynamicTest, model::TestFn::Kind::DynamicBenchAsTest};
  for (const auto kind : kinds) {
    auto fn = kind == model::TestFn::Kind::DynamicTest
                  ? model::TestFn::dynamic_test([]() -> model::TestOutcome { return {}; })
                  : model::TestFn::dynamic_bench_as_test([](bench::Bencher&) -> model::TestOutcome { return {}; });
    auto [sender, receiver] = platform::channel<model::CompletedTest>();
    // run_test panics on the calling thread before anything is spawned, so the panic is caught
    // here rather than arriving as a completion.
    try {
      (void)run_test({}, false, 0, make_test("dyn", std::move(fn)), RunMode::SpawnChild, sender);
      ADD_FAILURE() << "no panic";
    } catch (const platform::Panic& panic) {
      EXPECT_EQ(panic.message(), "Cannot run dynamic test fn out-of-process");
    }
  }
}

// Measured on the calling thread in either mode, dynamic bodies included;
// a panic or a failure text fails the benchmark without a message.
TEST_F(RunTest, BenchmarksAreMeasuredOnTheCallingThreadWithTheirOutputCaptured) {
  silence_panics();
  struct Case {
    const char* label;
    int behaviour;  // 0 passes, 1 panics, 2 returns a failure text
    RunMode mode;
    bool nocapture;
    Kind result;
    const char* output;
  };
  // "child mode" shows that SpawnChild changes nothing for a measured benchmark; "no capture"
  // leaves the completion's output empty.
  const Case cases[] = {
      {"passes", 0, RunMode::InProcess, false, Kind::Bench, "measured\n"},
      {"child mode", 0, RunMode::SpawnChild, false, Kind::Bench, "measured\n"},
      {"no capture", 0, RunMode::InProcess, true, Kind::Bench, ""},
      {"panics", 1, RunMode::InProcess, false, Kind::Failed, "measured\n"},
      {"failure text", 2, RunMode::InProcess, false, Kind::Failed, "measured\n"},
  };
  for (const Case& c : cases) {
    // Shared so the recorded thread id stays readable after the closure is moved into run_test.
    auto thread = std::make_shared<std::thread::id>();
    // Copied to a local so the lambda captures an int instead of a reference into the loop's Case.
    const int behaviour = c.behaviour;
    auto fn = model::TestFn::dynamic_bench([thread, behaviour](bench::Bencher&) -> model::TestOutcome {
      *thread = std::this_thread::get_id();
      std::cout << "measured\n";
      if (behaviour == 1) platform::panic("bench boom");
      if (behaviour == 2) return std::unexpected(std::string("bench failed"));
      return {};
    });
    cli::TestOpts opts;
    opts.nocapture = c.nocapture;
    // Redirected in every case so the no-capture run's "measured\n" stays out of the test log; the
    // bytes are discarded.
    FdRedirect out(1);
    const auto completed = run(make_test("b", std::move(fn)), opts, false, c.mode);
    (void)out.finish();
    // No worker handle: the benchmark ran inside run_test on this thread, which the thread id
    // check confirms.
    EXPECT_FALSE(handle_returned_) << c.label;
    EXPECT_EQ(*thread, std::this_thread::get_id()) << c.label;
    EXPECT_EQ(completed.result.kind, c.result) << c.label;
    EXPECT_EQ(completed.stdout, c.output) << c.label;
    EXPECT_FALSE(completed.exec_time) << c.label;
  }
}

TEST_F(RunTest, ABenchmarkRunAsATestPanicsLikeATest) {
  silence_panics();
  auto test = make_test("b", model::TestFn::static_bench_as_test([](bench::Bencher& bencher) -> model::TestOutcome {
    // A benchmark converted to a test gets a Single-mode driver.
    EXPECT_EQ(bencher.mode, bench::BenchMode::Single);
    platform::panic("expected");
  }));
  // should_panic yes turns the panic into a pass.
  test.desc.should_panic = model::ShouldPanicMode::yes();
  const auto completed = run(std::move(test));
  // Unlike measured benchmarks, a benchmark run as a test gets its own worker.
  EXPECT_TRUE(handle_returned_);
  EXPECT_EQ(completed.result.kind, Kind::Ok);
}

// The prefix of the failure text; the detailed error follows the ": ".
constexpr std::string_view kSpawnFailure = "Failed to spawn /nonexistent/prog as child for test: ";

TEST_F(RunTest, AChildThatCannotStartFailsTheTestWithTheReason) {
  // A path that does not exist, so spawning the child fails.
  set_program_path("/nonexistent/prog");
  cli::TestOpts opts;
  // Time options are set, yet exec_time stays empty because no child ever ran.
  opts.time_options = model::TestTimeOptions{};
  const auto completed = run(make_test("child", testing::passing()), opts, false, RunMode::SpawnChild);
  EXPECT_TRUE(handle_returned_) << "a static test in child mode still gets a worker";
  EXPECT_EQ(completed.result.kind, Kind::Failed);
  EXPECT_FALSE(completed.exec_time);
  EXPECT_TRUE(completed.stdout.starts_with(kSpawnFailure)) << completed.stdout;
  EXPECT_NE(completed.stdout.find("NotFound"), std::string::npos) << "the detailed error: " << completed.stdout;

  auto [sender, receiver] = platform::channel<model::CompletedTest>();
  // A slot for id 2 with the first run's desc, reporting on a new channel.
  CompletionSlot slot(2, completed.desc, sender);
  // Called directly, the failure completion goes through the slot before the call returns, which
  // the zero-wait receive below relies on.
  spawn_test_subprocess(2, completed.desc, false, false, slot, std::nullopt, false);
  auto direct = receiver.recv_until(std::chrono::steady_clock::now());
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(direct.value->id, 2u);
  EXPECT_EQ(direct.value->result.kind, Kind::Failed);
  // Both routes produce the same failure text.
  EXPECT_EQ(direct.value->stdout, completed.stdout);
}

// A shell script standing in for the child copy of the executable.
std::string write_child_script(const std::string& name, const std::string& body) {
  // Each name gets its own file in the temp directory, so one case never overwrites another case's
  // script.
  const std::string path = ::testing::TempDir() + "run_test_child_" + name + ".sh";
  {
    std::ofstream file(path, std::ios::trunc);
    file << "#!/bin/sh\n" << body << "\n";
  }
  ::chmod(path.c_str(), 0755);
  return path;
}

// The child's stdout, a line end if it lacks one, the delimiter, then its
// stderr; status 50 passes, the abort signal fails, any other end fails with
// a message.
TEST_F(RunTest, AChildsOutputStatusAndEnvironmentFollowTheProtocol) {
  struct Case {
    const char* label;
    const char* script;
    bool bench_benchmarks;
    Kind result;
    std::string output;
  };
  // The delimiter carries the test's name, "kid".
  const std::string delimiter = "---- kid stderr ----\n";
  // Traced for "both streams": stdout "out" lacks a line end, so "\n" is added, then the
  // delimiter, then stderr "err" as written.
  const Case cases[] = {
      {"silent", "exit 50", false, Kind::Ok, delimiter},
      {"both streams", "printf out; printf err >&2; exit 50", false, Kind::Ok, "out\n" + delimiter + "err"},
      {"line end kept", "echo out; exit 50", false, Kind::Ok, "out\n" + delimiter},
      {"environment", "printf '%s|%s\\n' \"$__VREK_TEST_INVOKE\" \"${__VREK_TEST_BENCH_BENCHMARKS-unset}\"; exit 50",
       false, Kind::Ok, "kid|unset\n" + delimiter},
      {"bench flag", "printf '%s' \"$__VREK_TEST_BENCH_BENCHMARKS\"; exit 50", true, Kind::Ok, "1\n" + delimiter},
      {"abort", "kill -ABRT $$", false, Kind::Failed, delimiter},
      {"wrong status", "exit 0", false, Kind::FailedWithMessage, delimiter},
  };
  // The index gives each case a distinct script file name.
  int index = 0;
  for (const Case& c : cases) {
    set_program_path(write_child_script(std::to_string(index++), c.script));
    cli::TestOpts opts;
    // Sets the benchmark variable in the child's environment, read back as "1" by the "bench flag"
    // case.
    opts.bench_benchmarks = c.bench_benchmarks;
    const auto completed = run(make_test("kid", testing::passing()), opts, false, RunMode::SpawnChild);
    EXPECT_EQ(completed.result.kind, c.result) << c.label;
    EXPECT_EQ(completed.stdout, c.output) << c.label;
    // No time_options are set in these cases, so nothing is measured.
    EXPECT_FALSE(completed.exec_time) << c.label;
  }
}

TEST_F(RunTest, AChildWithoutCaptureWritesToTheRealStreams) {
  set_program_path(write_child_script("nocapture", "printf out; printf err >&2; exit 50"));
  cli::TestOpts opts;
  opts.nocapture = true;
  opts.time_options = model::TestTimeOptions{};
  FdRedirect out(1);
  FdRedirect err(2);
  const auto completed = run(make_test("kid", testing::passing()), opts, false, RunMode::SpawnChild);
  const std::string real_out = out.finish();
  const std::string real_err = err.finish();
  EXPECT_EQ(completed.result.kind, Kind::Ok);
  // With nocapture the completion keeps only the delimiter; both streams went to the real
  // descriptors.
  EXPECT_EQ(completed.stdout, "---- kid stderr ----\n");
  // Measured because time_options is set for this run.
  EXPECT_TRUE(completed.exec_time) << "time is measured around the child";
  // Written straight through, the child's "out" gets no added line end.
  EXPECT_EQ(real_out, "out");
  EXPECT_EQ(real_err, "err");
}

}  // namespace
}  // namespace harness::execution
