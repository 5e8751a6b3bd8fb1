// Test helper: sends descriptor 1 or 2 into a pipe for a while, to see what
// reached the real stream.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "harness/platform/stdio.hpp"

namespace harness::platform::testing {

// Redirects `fd` into a pipe until finish(), which restores it and returns
// everything written meanwhile. Keep the output under a pipe's capacity.
class FdRedirect {
 public:
  explicit FdRedirect(int fd) : fd_(fd) {
    (void)stdout_flush();
    saved_ = ::dup(fd_);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    read_end_ = fds[0];
    ::dup2(fds[1], fd_);
    ::close(fds[1]);
  }
  FdRedirect(const FdRedirect&) = delete;
  FdRedirect& operator=(const FdRedirect&) = delete;
  ~FdRedirect() { (void)finish(); }

  std::string finish() {
    std::string got;
    if (saved_ < 0) return got;
    (void)stdout_flush();  // what standard output still buffers
    ::dup2(saved_, fd_);
    ::close(saved_);
    saved_ = -1;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(read_end_, chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<std::size_t>(n));
    ::close(read_end_);
    return got;
  }

 private:
  int fd_;
  int saved_ = -1;
  int read_end_ = -1;
};

}  // namespace harness::platform::testing
