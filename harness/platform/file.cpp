// File on POSIX descriptors.
#include "harness/platform/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "harness/platform/stdio.hpp"

namespace harness::platform {
namespace {

using support::IoResult;

bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

IoResult<int> open_path(const std::string& path, int flags) {
  // The C string would silently stop at the NUL and name another file.
  if (has_nul(path))
    return support::io_fail(support::IoError::custom(support::IoErrorKind::InvalidInput,
                                                     "file path contains a nul byte"));
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) return support::io_fail_errno(errno);
  }
}

}  // namespace

IoResult<File> File::create_truncate(const std::string& path) {
  auto fd = open_path(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd) return std::unexpected(std::move(fd).error());
  return File(*fd);
}

IoResult<File> File::open_read(const std::string& path) {
  auto fd = open_path(path, O_RDONLY);
  if (!fd) return std::unexpected(std::move(fd).error());
  return File(*fd);
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

File::~File() { close(); }

void File::close() noexcept {
  // Never retried on EINTR: the descriptor is released either way.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

IoResult<void> File::write_all(std::string_view bytes) { return write_all_fd(fd_, bytes); }

IoResult<std::size_t> File::read(char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, buf, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return support::io_fail_errno(errno);
  }
}

IoResult<std::string> File::read_to_end(std::size_t max_bytes) {
  std::string contents;
  char chunk[8192];
  for (;;) {
    auto got = read(chunk, sizeof chunk);
    if (!got) return std::unexpected(std::move(got).error());
    if (*got == 0) return contents;
    if (*got > max_bytes - contents.size())
      return support::io_fail(support::IoError::custom(
          support::IoErrorKind::InvalidData,
          "file is larger than " + std::to_string(max_bytes) + " bytes"));
    contents.append(chunk, *got);
  }
}

support::IoResult<void> remove_file(const std::string& path) {
  if (has_nul(path))
    return support::io_fail(support::IoError::custom(support::IoErrorKind::InvalidInput,
                                                     "file path contains a nul byte"));
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return support::io_fail_errno(errno);
  return {};
}

bool path_exists(const std::string& path) {
  // A path with a NUL names nothing: the C string would name its prefix.
  if (has_nul(path)) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace harness::platform
