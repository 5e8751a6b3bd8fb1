// The whole-write helper behind the console and log output: partial writes,
// and the error kinds of failing descriptors; the line buffer of standard
// output.
#include "harness/platform/stdio.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace harness::platform {
namespace {

using support::IoErrorKind;

// Checks write_all_fd on a pipe with no reader, on an invalid descriptor and on a payload larger
// than a pipe holds, then checks the standard-output buffer through StreamsInPipe, which points
// descriptors 1 and 2 into one non-blocking pipe. stdout_write_all holds text back until a
// newline, a flush, a write to standard error or a full buffer sends it out. SIGPIPE is ignored
// here so that writing to the closed pipe fails with EPIPE instead of ending the process.
TEST(WriteAllFdTest, AClosedPipeIsABrokenPipe) {
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  auto written = write_all_fd(fds[1], "nobody reads this");
  ::close(fds[1]);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind, IoErrorKind::BrokenPipe);
  EXPECT_EQ(written.error().code, EPIPE);
}

TEST(WriteAllFdTest, AnInvalidDescriptorIsAnOsError) {
  auto written = write_all_fd(-1, "x");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().code, EBADF);
  EXPECT_TRUE(write_all_fd(-1, "").has_value()) << "nothing to write touches nothing";
}

TEST(WriteAllFdTest, WritesEveryByteThroughPartialWrites) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // A payload this large cannot fit in the pipe at once, so write_all_fd must keep writing while
  // the reader thread drains; closing the write end then lets the reader's loop stop at end of
  // file.
  const std::string payload(300 * 1024, 'p');  // several pipe buffers
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) received.append(chunk, static_cast<std::size_t>(n));
  });
  const auto written = write_all_fd(fds[1], payload);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_TRUE(written.has_value());
  EXPECT_EQ(received, payload);
}

// Points descriptors 1 and 2 into one non-blocking pipe, to see what has
// reached them so far.
class StreamsInPipe {
 public:
  StreamsInPipe() {
    (void)stdout_flush();
    int fds[2];
    ok_ = ::pipe2(fds, O_CLOEXEC) == 0;
    if (!ok_) return;
    read_end_ = fds[0];
    ::fcntl(read_end_, F_SETFL, O_NONBLOCK);
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // room for the long line below
    saved_out_ = ::dup(1);
    saved_err_ = ::dup(2);
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[1]);
  }
  ~StreamsInPipe() {
    // Without a pipe nothing was redirected, so nothing is put back; otherwise the flush runs
    // before the restore, so buffered text goes into the pipe and not to the real stdout.
    if (!ok_) return;
    (void)stdout_flush();
    ::dup2(saved_out_, 1);
    ::dup2(saved_err_, 2);
    ::close(saved_out_);
    ::close(saved_err_);
    ::close(read_end_);
  }
  StreamsInPipe(const StreamsInPipe&) = delete;
  StreamsInPipe& operator=(const StreamsInPipe&) = delete;

  bool ok() const { return ok_; }
  // Everything that reached the pipe since the last call.
  std::string arrived() {
    std::string got;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(read_end_, chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<std::size_t>(n));
    return got;
  }

 private:
  bool ok_ = false;
  int read_end_ = -1;
  int saved_out_ = -1;
  int saved_err_ = -1;
};

TEST(StdoutBuffer, APartialLineWaitsForItsEndOrAFlush) {
  StreamsInPipe pipe;
  ASSERT_TRUE(pipe.ok());
  ASSERT_TRUE(stdout_write_all("test a ... "));
  EXPECT_EQ(pipe.arrived(), "");
  ASSERT_TRUE(stdout_write_all("ok\ntest b ... "));
  EXPECT_EQ(pipe.arrived(), "test a ... ok\n");
  ASSERT_TRUE(stdout_write_all("ok\n"));
  EXPECT_EQ(pipe.arrived(), "test b ... ok\n");
  ASSERT_TRUE(stdout_write_all("tail"));
  ASSERT_TRUE(stdout_flush());
  EXPECT_EQ(pipe.arrived(), "tail");
}

TEST(StdoutBuffer, StandardErrorFollowsWhatStandardOutputHolds) {
  StreamsInPipe pipe;
  ASSERT_TRUE(pipe.ok());
  ASSERT_TRUE(stdout_write_all("test a ... "));
  // Writing to standard error first sends out the partial line that standard output holds, so the
  // two appear in order; stdout_flush_before_end then empties what remains.
  ASSERT_TRUE(stderr_write_all("thread 'a' panicked\n"));
  EXPECT_EQ(pipe.arrived(), "test a ... thread 'a' panicked\n");
  ASSERT_TRUE(stdout_write_all("more"));
  stdout_flush_before_end();
  EXPECT_EQ(pipe.arrived(), "more");
}

TEST(StdoutBuffer, ALongLineGoesOutInOnePieceOnceTheBufferIsFull) {
  StreamsInPipe pipe;
  ASSERT_TRUE(pipe.ok());
  const std::string chunk(40 * 1024, 'x');
  // 40 KiB alone stays buffered; the second 40 KiB sends both out together as 80 KiB, which fits
  // in the 1 MiB pipe set up in the constructor.
  ASSERT_TRUE(stdout_write_all(chunk));
  EXPECT_EQ(pipe.arrived(), "");
  ASSERT_TRUE(stdout_write_all(chunk));
  EXPECT_EQ(pipe.arrived(), chunk + chunk);
}

}  // namespace
}  // namespace harness::platform
