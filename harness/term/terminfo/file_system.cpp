// The real file system of the terminfo reader: stat, open and read(2).
#include "harness/term/terminfo/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace harness::term::terminfo {
namespace {

// A path with a NUL byte cannot reach the OS intact.
bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Owns one open descriptor; not copyable.
class FdReader final : public Reader {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  FdReader(const FdReader&) = delete;
  FdReader& operator=(const FdReader&) = delete;
  // Not retried on EINTR: the descriptor is released either way.
  ~FdReader() override { ::close(fd_); }

  support::IoResult<std::size_t> read(char* buffer, std::size_t size) override {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got < 0) return support::io_fail_errno(errno);
    return static_cast<std::size_t>(got);
  }

 private:
  int fd_;
};

class OsFileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) const override {
    struct stat status {};
    if (has_nul(path)) return false;
    return ::stat(path.c_str(), &status) == 0;
  }

  support::IoResult<std::unique_ptr<Reader>> open_read(const std::string& path) const override {
    if (has_nul(path))
      return support::io_fail(
          support::IoError::custom(support::IoErrorKind::InvalidInput, "file name contained an unexpected NUL byte"));
    int fd = -1;
    do {
      // Non-blocking: opening a FIFO for reading would wait for a writer.
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return support::io_fail_errno(errno);
    // Only regular files are read: a FIFO or a device could block or never
    // end. (A directory is let through: reading it fails at once.)
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
      ::close(fd);
      return support::io_fail(
          support::IoError::custom(support::IoErrorKind::InvalidInput, "not a regular file: " + path));
    }
    return std::unique_ptr<Reader>(std::make_unique<FdReader>(fd));
  }
};

}  // namespace

const FileSystem& os_file_system() {
  static const OsFileSystem file_system;
  return file_system;
}

}  // namespace harness::term::terminfo
