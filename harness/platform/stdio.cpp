#include "harness/platform/stdio.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace harness::platform {

namespace {

// Static storage, never destroyed: detached threads may still write during
// exit, and a first use while memory has run out (a panic's report) must
// not need any. `Id` tells objects of one type apart.
template <class T, int Id = 0>
T& immortal() {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* object = new (storage) T();
  return *object;
}

}  // namespace

std::recursive_mutex& stdout_mutex() { return immortal<std::recursive_mutex, 1>(); }

std::recursive_mutex& stderr_mutex() { return immortal<std::recursive_mutex, 2>(); }

support::IoResult<void> write_all_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return support::io_fail_errno(errno);
    }
    if (written == 0)
      return support::io_fail(
          support::IoError::custom(support::IoErrorKind::WriteZero, "failed to write whole buffer"));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

namespace {

constexpr std::size_t kFlushAbove = 64 * 1024;

// Where the harness's standard output goes: descriptor 1, or its private
// duplicate while descriptor 1 is diverted.
std::atomic<int> report_fd{STDOUT_FILENO};

std::atomic<bool> line_buffering{true};

// The pending bytes of standard output; guarded by stdout_mutex(). Never
// destroyed, like the lock.
std::string& stdout_pending() { return immortal<std::string>(); }

// Writes `count` pending bytes (all of them on an error). Lock held.
support::IoResult<void> write_pending(std::size_t count) {
  std::string& pending = stdout_pending();
  auto written = write_all_fd(report_fd.load(), std::string_view(pending).substr(0, count));
  pending.erase(0, written ? count : pending.size());
  return written;
}

void flush_at_exit() { stdout_flush_before_end(); }

}  // namespace

support::IoResult<void> stdout_write_all(std::string_view bytes) {
  static const bool registered = std::atexit(flush_at_exit) == 0;
  (void)registered;
  if (bytes.empty()) return {};
  std::lock_guard lock(stdout_mutex());
  std::string& pending = stdout_pending();
  if (!line_buffering.load(std::memory_order_relaxed)) {
    if (!pending.empty()) HARNESS_TRY(write_pending(pending.size()));
    return write_all_fd(report_fd.load(), bytes);
  }
  // A whole line or more with nothing pending goes out as it is.
  const std::size_t line_end = bytes.rfind('\n');
  if (pending.empty() && line_end == bytes.size() - 1) return write_all_fd(report_fd.load(), bytes);
  pending.append(bytes);
  if (pending.size() > kFlushAbove) return write_pending(pending.size());
  if (line_end == std::string_view::npos) return {};
  return write_pending(pending.size() - (bytes.size() - 1 - line_end));
}

void set_stdout_line_buffering(bool on) {
  line_buffering.store(on, std::memory_order_relaxed);
  if (!on) (void)stdout_flush();
}

support::IoResult<void> stdout_flush() {
  std::lock_guard lock(stdout_mutex());
  if (stdout_pending().empty()) return {};
  return write_pending(stdout_pending().size());
}

support::IoResult<void> stdout_flush_for_reader() {
  static const bool terminal = stdout_is_terminal();
  if (!terminal) return {};
  return stdout_flush();
}

void stdout_flush_before_end() noexcept {
  // The lock's holder may be a thread that never lets go (a panic hook
  // holding it until the abort): then the pending bytes are given up.
  std::recursive_mutex& mutex = stdout_mutex();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (mutex.try_lock()) {
      if (!stdout_pending().empty()) (void)write_pending(stdout_pending().size());
      mutex.unlock();
      return;
    }
    ::usleep(100);
  }
}

support::IoResult<void> stderr_write_all(std::string_view bytes) {
  {
    std::recursive_mutex& out = stdout_mutex();
    // Not waited for: the lock order is standard error first.
    if (out.try_lock()) {
      if (!stdout_pending().empty()) (void)write_pending(stdout_pending().size());
      out.unlock();
    }
  }
  std::lock_guard lock(stderr_mutex());
  return write_all_fd(STDERR_FILENO, bytes);
}

void reset_standard_streams_after_fork() noexcept {
  // Each is replaced in place: every user holds the same reference.
  std::construct_at(&stdout_mutex());
  std::construct_at(&stderr_mutex());
  std::construct_at(&stdout_pending());
  // The copy is no reporter: what it prints goes where a plain program's
  // would, never into the original's report.
  report_fd.store(STDOUT_FILENO);
}

bool stdout_is_terminal() { return ::isatty(report_fd.load()) == 1; }

bool divert_raw_stdout_to_stderr() {
  std::lock_guard lock(stdout_mutex());
  if (report_fd.load() != STDOUT_FILENO) return true;
  const int copy = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return false;
  if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    ::close(copy);
    return false;
  }
  report_fd.store(copy);
  return true;
}

void restore_raw_stdout() {
  std::lock_guard lock(stdout_mutex());
  const int copy = report_fd.load();
  if (copy == STDOUT_FILENO) return;
  if (!stdout_pending().empty()) (void)write_pending(stdout_pending().size());
  // Output a test's leftover thread writes later goes to the real
  // standard output again, as in a plain program.
  if (::dup2(copy, STDOUT_FILENO) < 0) return;
  report_fd.store(STDOUT_FILENO);
  ::close(copy);
}

}  // namespace harness::platform
