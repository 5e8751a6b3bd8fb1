// Helpers for the command-line tests: environment variables set for one
// test, standard streams redirected into a file, and a silent panic hook.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../scoped_env.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/stdio.hpp"

namespace harness::testing {

// Sets or unsets variables for one test.
using EnvGuard = ScopedEnv;

// Points a descriptor at a temporary file until finish() or destruction.
class FdCapture {
 public:
  explicit FdCapture(int fd) : fd_(fd), file_(std::tmpfile()), saved_(::dup(fd)) {
    std::fflush(nullptr);
    (void)platform::stdout_flush();
    ::dup2(::fileno(file_), fd_);
  }
  FdCapture(const FdCapture&) = delete;
  FdCapture& operator=(const FdCapture&) = delete;
  ~FdCapture() {
    restore();
    std::fclose(file_);
  }

  // Restores the descriptor and returns everything written to it.
  std::string finish() {
    restore();
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    (void)platform::stdout_flush();  // what standard output still buffers
    ::dup2(saved_, fd_);
    ::close(saved_);
    saved_ = -1;
  }
  int fd_;
  std::FILE* file_;
  int saved_;
};

// Replaces the panic hook with one that prints nothing, for tests that
// catch platform::Panic and look at its message.
class QuietPanics {
 public:
  QuietPanics() { platform::set_hook([](const platform::PanicInfo&) {}); }
  QuietPanics(const QuietPanics&) = delete;
  QuietPanics& operator=(const QuietPanics&) = delete;
  ~QuietPanics() { static_cast<void>(platform::take_hook()); }
};

// The message of the panic `fn` raises, or nothing when it returns.
template <class F>
std::optional<std::string> panic_message(F&& fn) {
  QuietPanics quiet;
  try {
    fn();
  } catch (const platform::Panic& panic) {
    return panic.message();
  }
  return std::nullopt;
}

}  // namespace harness::testing
