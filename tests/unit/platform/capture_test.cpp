// Output capture: per-thread sinks behind every standard print facility,
// exact under concurrency, and the real streams for threads without a sink.
#include "harness/platform/capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/platform/fd_redirect.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/thread.hpp"

namespace harness::platform {
namespace {

// The fixture makes each test start with stream dispatch installed and end with no sink and no
// thread start hook on the main thread.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { install_stream_dispatch(); }
  // gtest prints through the same streams: never leave a sink behind.
  void TearDown() override {
    set_output_capture(nullptr);
    // Resetting the start hook to empty keeps an inheriting hook set by one test from carrying
    // sinks into threads started by the next.
    set_thread_start_hook({});
  }
};

// The slot works like an exchange: setting it returns whatever it held before, while reading it
// twice gives the same sink both times and leaves it installed.
TEST_F(CaptureTest, SlotReturnsThePreviousSinkAndReadingLeavesItInPlace) {
  auto first = std::make_shared<CaptureSink>();
  auto second = std::make_shared<CaptureSink>();
  EXPECT_EQ(set_output_capture(first), nullptr);
  EXPECT_EQ(current_output_capture(), first);
  EXPECT_EQ(current_output_capture(), first);
  EXPECT_EQ(set_output_capture(second), first);
  EXPECT_EQ(set_output_capture(nullptr), second);
  EXPECT_EQ(current_output_capture(), nullptr);
}

TEST_F(CaptureTest, EveryPrintFacilityReachesTheSinkInOrder) {
  install_stream_dispatch();  // a second call must not double anything
  auto sink = std::make_shared<CaptureSink>();
  set_output_capture(sink);
  // One sink takes both stdout and stderr, so the expected text below interleaves the two streams
  // strictly in call order.
  std::cout << "cout " << 1 << '\n' << std::flush;
  std::printf("printf %d\n", 2);
  std::puts("puts 3");
  std::putchar('4');
  std::putchar('\n');
  // The count 9 is the byte length of "fwrite 5\n", so no terminator is written.
  std::fwrite("fwrite 5\n", 1, 9, stdout);
  std::fputs("fputs 6\n", stderr);
  std::fprintf(stderr, "fprintf %d\n", 7);
  std::cerr << "cerr 8" << std::endl;
  std::clog << "clog 9\n";
  (void)write_stdout("dispatch 10\n");
  (void)write_stderr("dispatch 11\n");
  // The sink is detached before its contents are checked, so gtest's own failure output cannot
  // land in it.
  set_output_capture(nullptr);
  // This is eleven lines, one per call above. The two putchar calls together form the line "4\n".
  EXPECT_EQ(sink->contents(),
            "cout 1\nprintf 2\nputs 3\n4\nfwrite 5\nfputs 6\nfprintf 7\ncerr 8\nclog 9\n"
            "dispatch 10\ndispatch 11\n");
}

// What one worker prints, with its index in every line, through every
// facility and through a thread it starts.
void print_as_worker(int index, int rounds) {
  // Each round prints five lines in the fixed order cout, printf, puts, cerr, fprintf.
  // expected_for_worker must list the facilities in that same order.
  for (int round = 0; round < rounds; ++round) {
    std::cout << "w" << index << " cout " << round << '\n';
    std::printf("w%d printf %d\n", index, round);
    const std::string line = "w" + std::to_string(index) + " puts " + std::to_string(round);
    std::puts(line.c_str());
    std::cerr << "w" << index << " cerr " << round << '\n';
    std::fprintf(stderr, "w%d fprintf %d\n", index, round);
  }
  start_thread([index] { std::printf("w%d child\n", index); }).join();
}

// This builds the exact text one worker's sink should hold. For index 3 and 1 round it gives "w3
// cout 0\nw3 printf 0\nw3 puts 0\nw3 cerr 0\nw3 fprintf 0\nw3 child\n".
std::string expected_for_worker(int index, int rounds) {
  const std::string w = "w" + std::to_string(index);
  std::string text;
  for (int round = 0; round < rounds; ++round) {
    const std::string r = std::to_string(round);
    for (const char* facility : {" cout ", " printf ", " puts ", " cerr ", " fprintf "})
      text += w + facility + r + "\n";
  }
  // The child line comes last because print_as_worker joins the child only after all its rounds.
  return text + w + " child\n";
}

TEST_F(CaptureTest, ManyConcurrentThreadsEachCaptureExactlyTheirOwnOutput) {
  // With this hook, a thread started through start_thread adopts the sink of the thread that
  // started it.
  set_thread_start_hook(capture_inheriting_hook());
  constexpr int kWorkers = 50;
  // 50 workers times 40 rounds times 5 lines gives 10000 interleaved lines, plus 50 child lines.
  constexpr int kRounds = 40;
  std::vector<SinkRef> sinks;
  for (int i = 0; i < kWorkers; ++i) sinks.push_back(std::make_shared<CaptureSink>());
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i) {
    // The sink is set inside the worker because the slot is per thread; setting it here on the
    // main thread would capture nothing the worker prints.
    workers.emplace_back([i, sink = sinks[i]] {
      set_output_capture(sink);
      print_as_worker(i, kRounds);
      set_output_capture(nullptr);
    });
  }
  for (auto& worker : workers) worker.join();
  // Exact equality per sink shows that no line from another worker entered it and that none of its
  // own lines was split or lost.
  for (int i = 0; i < kWorkers; ++i)
    EXPECT_EQ(sinks[i]->contents(), expected_for_worker(i, kRounds)) << "worker " << i;
}

// The text is split on newlines, which are dropped, and a trailing piece without a newline is
// kept. For example "b\na\nc" becomes {"a","b","c"}, and an empty text gives no lines.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(CaptureTest, ThreadsWithoutSinkWriteToTheRealStreams) {
  // Both descriptors are redirected before any thread starts, so every write that bypasses a sink
  // lands in a pipe.
  testing::FdRedirect out(STDOUT_FILENO);
  testing::FdRedirect err(STDERR_FILENO);
  auto sink = std::make_shared<CaptureSink>();
  std::thread captured([sink] {
    set_output_capture(sink);
    std::printf("captured\n");
    std::cerr << "captured err\n";
    // Without the start hook, a started thread does not inherit the sink.
    start_thread([] { std::printf("orphan\n"); }).join();
  });
  // This thread never sets a sink, so its output must reach the real descriptors.
  std::thread free_thread([] {
    std::cout << "free cout\n";
    std::fputs("free fputs\n", stderr);
  });
  captured.join();
  free_thread.join();
  // finish() runs only after both joins, so all writes are done before the pipes are read and the
  // descriptors are restored.
  const std::string real_out = out.finish();
  const std::string real_err = err.finish();
  EXPECT_EQ(sink->contents(), "captured\ncaptured err\n");
  // Order between the two threads is free; each line arrives whole.
  EXPECT_EQ(sorted_lines(real_out), (std::vector<std::string>{"free cout", "orphan"}));
  EXPECT_EQ(sorted_lines(real_err), (std::vector<std::string>{"free fputs"}));
}

// stdout_write_all is expected to write straight to descriptor 1 even while this thread has a sink
// installed.
TEST_F(CaptureTest, HarnessConsoleOutputBypassesTheSink) {
  testing::FdRedirect out(STDOUT_FILENO);
  auto sink = std::make_shared<CaptureSink>();
  set_output_capture(sink);
  (void)stdout_write_all("console\n");
  set_output_capture(nullptr);
  EXPECT_EQ(out.finish(), "console\n");
  EXPECT_EQ(sink->contents(), "");
}

TEST_F(CaptureTest, AnExitingThreadReleasesItsSink) {
  SinkRef sink = std::make_shared<CaptureSink>();
  // The lambda is mutable so its copy of the sink can be moved into the slot. The outer `sink`
  // then stays the only share once the thread's slot lets go of its own.
  std::thread([sink]() mutable {
    set_output_capture(std::move(sink));
    std::printf("before exit\n");
  }).join();
  // The thread's share went with its slot; the output stays.
  EXPECT_EQ(sink.use_count(), 1);
  EXPECT_EQ(sink->contents(), "before exit\n");
}

}  // namespace
}  // namespace harness::platform
