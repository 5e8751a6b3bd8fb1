// Named threads, join handles that see panics, the thread-start hook and
// the test-body wrapper around std::thread.
#include "harness/platform/thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <string>
#include <vector>

#include "harness/platform/capture.hpp"
#include "harness/platform/panic.hpp"

namespace harness::platform {
namespace {

// Tests spawn_named, current_thread_name, JoinHandle, the thread start hook and start_thread, each
// with stream dispatch installed. Each test clears the start hook and the output capture and calls
// take_hook afterwards, so its settings don't reach the next. A thread spawned by name reports its
// full name while the kernel gets a shorter one; threads from start_thread or a plain std::thread
// read as <unnamed>, and the main thread as main. The start hook is called in the starting thread,
// and the closure it returns runs first in the new thread.
class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { install_stream_dispatch(); }
  void TearDown() override {
    set_thread_start_hook({});
    (void)take_hook();
    set_output_capture(nullptr);
  }
};

TEST_F(ThreadTest, SpawnedThreadKnowsItsFullNameAndTheKernelGetsAPrefix) {
  const std::string name = "module::tests::a_rather_long_test_name";
  std::string seen;
  char kernel[32] = {};
  auto handle = spawn_named(name, [&] {
    seen = current_thread_name();
    ::pthread_getname_np(::pthread_self(), kernel, sizeof kernel);
  });
  ASSERT_TRUE(handle.has_value());
  // join returns whether the thread panicked, so false means the body returned normally.
  EXPECT_FALSE(handle->join());
  EXPECT_EQ(seen, name);
  // The kernel keeps 16 bytes including the terminator, so the long name arrives as its first 15
  // characters, module::tests::, while a short name passes unchanged.
  EXPECT_EQ(std::string(kernel), "module::tests::");
  EXPECT_EQ(kernel_thread_name("short"), "short");
}

TEST_F(ThreadTest, ThreadNamesOfMainAndUnnamedThreads) {
  EXPECT_EQ(current_thread_name(), "main");
  std::string seen;
  std::thread([&seen] { seen = current_thread_name(); }).join();
  EXPECT_EQ(seen, "<unnamed>");
}

TEST_F(ThreadTest, JoinReportsAPanicAndTheHookNamesTheThread) {
  struct Case {
    const char* name;
    std::function<void()> body;
    bool panics;
    std::string report;
  };
  // Both a panic call and a throw of a non-exception value count as a panic and reach the hook
  // once; the report, written into the sink that the thread itself set, starts with the thread's
  // name, and the thrown double is described by its type since it carries no message.
  const std::vector<Case> cases = {
      {"returns", [] {}, false, ""},
      {"panics", [] { panic("deliberate"); }, true, "thread 'worker one' panicked at"},
      {"throws", [] { throw 1.5; }, true,
       "thread 'worker one' panicked:\npanic payload of type double\n"},
  };
  for (const auto& c : cases) {
    auto sink = std::make_shared<CaptureSink>();
    std::atomic<int> reports{0};
    set_hook([&reports](const PanicInfo& info) {
      ++reports;
      default_hook(info);
    });
    auto handle = spawn_named("worker one", [&] {
      set_output_capture(sink);
      c.body();
    });
    ASSERT_TRUE(handle.has_value()) << c.name;
    EXPECT_EQ(handle->join(), c.panics) << c.name;
    EXPECT_EQ(reports.load(), c.panics ? 1 : 0) << c.name;
    EXPECT_EQ(sink->contents().substr(0, c.report.size()), c.report) << c.name;
    EXPECT_FALSE(handle->join()) << "a second join has nothing to wait for";
  }
}

TEST_F(ThreadTest, ADroppedHandleLeavesTheThreadRunning) {
  std::promise<void> go;
  std::promise<int> done;
  {
    auto handle = spawn_named("detached", [&go, &done] {
      go.get_future().wait();
      done.set_value(7);
    });
    ASSERT_TRUE(handle.has_value());
    // Moving leaves the source handle not joinable; destroying the moved handle at the closing
    // brace must neither join nor end the thread, as the 7 set after go is released shows.
    JoinHandle moved = std::move(*handle);
    EXPECT_TRUE(moved.joinable());
    EXPECT_FALSE(handle->joinable());
  }
  go.set_value();
  EXPECT_EQ(done.get_future().get(), 7);
}

TEST_F(ThreadTest, SpawnErrorsKeepTheirKind) {
  struct Case {
    int code;
    support::IoErrorKind kind;
  };
  for (const Case c : {Case{EAGAIN, support::IoErrorKind::WouldBlock},
                       Case{EPERM, support::IoErrorKind::PermissionDenied},
                       Case{EINVAL, support::IoErrorKind::InvalidInput}}) {
    // Each errno keeps its code and maps to a fixed kind: EAGAIN to WouldBlock, EPERM to
    // PermissionDenied, EINVAL to InvalidInput.
    const support::IoError error = thread_spawn_error(c.code);
    EXPECT_EQ(error.kind, c.kind) << c.code;
    EXPECT_EQ(error.code, c.code);
  }
}

TEST_F(ThreadTest, StartHookRunsInTheStarterAndItsClosureFirstInTheNewThread) {
  std::mutex mutex;  // guards events
  std::vector<std::string> events;
  auto record = [&](std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  };
  // For each start, the hook records in the starter, main, before the new thread runs, and its
  // closure runs in the new thread ahead of the body; record takes the lock because three threads
  // call it.
  set_thread_start_hook([&] {
    record("hook in " + std::string(current_thread_name()));
    return std::function<void()>([&] { record("closure in " + std::string(current_thread_name())); });
  });
  ASSERT_TRUE(spawn_named("named", [&] { record("body"); })->join() == false);
  start_thread([&](int value) { record("started " + std::to_string(value)); }, 3).join();
  EXPECT_EQ(events, (std::vector<std::string>{"hook in main", "closure in named", "body",
                                               "hook in main", "closure in <unnamed>",
                                               "started 3"}));
}

TEST_F(ThreadTest, WithoutAStartHookThreadsStartPlainly) {
  // With no hook set, an empty function comes back, and start_thread still passes its extra
  // argument, 4, to the body.
  EXPECT_FALSE(static_cast<bool>(run_thread_start_hook()));
  int value = 0;
  start_thread([&value](int add) { value += add; }, 4).join();
  EXPECT_EQ(value, 4);
}

TEST_F(ThreadTest, CaptureFollowsStartedThreadsThroughTheHook) {
  // capture_inheriting_hook carries the starting thread's capture into each new thread, so even
  // the grandchild's output reaches sink; the spawned thread is started before capture is cleared,
  // so its line is captured though it is joined afterwards.
  set_thread_start_hook(capture_inheriting_hook());
  auto sink = std::make_shared<CaptureSink>();
  set_output_capture(sink);
  start_thread([] {
    std::printf("child\n");
    start_thread([] { std::printf("grandchild\n"); }).join();
  }).join();
  auto handle = spawn_named("spawned", [] { std::printf("spawned\n"); });
  set_output_capture(nullptr);
  ASSERT_TRUE(handle.has_value());
  handle->join();
  EXPECT_EQ(sink->contents(), "child\ngrandchild\nspawned\n");
}

}  // namespace
}  // namespace harness::platform
