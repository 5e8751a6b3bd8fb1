// The whole-write helper behind the console and log output: partial writes,
// and the error kinds of failing descriptors.
#include "harness/platform/stdio.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace harness::platform {
namespace {

using support::IoErrorKind;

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

}  // namespace
}  // namespace harness::platform
