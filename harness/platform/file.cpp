// File on POSIX descriptors.
#include "harness/platform/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "harness/platform/stdio.hpp"

namespace harness::platform {
namespace {

using support::IoResult;

bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Every descriptor gets O_CLOEXEC so it does not leak into programs the process executes. The mode
// 0666, reduced by the umask, applies only when O_CREAT actually creates the file. An open
// interrupted by a signal is retried rather than reported as EINTR.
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

// stat follows symbolic links, so a link is never seen here. Block devices and any other type fall
// to Other, which path_kind_name calls "a special file".
PathKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::Regular;
  if (S_ISDIR(mode)) return PathKind::Directory;
  if (S_ISCHR(mode)) return PathKind::CharDevice;
  if (S_ISFIFO(mode)) return PathKind::Fifo;
  if (S_ISSOCK(mode)) return PathKind::Socket;
  return PathKind::Other;
}

// Builds a message such as "it is a directory, not a file to write".
support::IoError not_writable(PathKind kind) {
  return support::IoError::custom(support::IoErrorKind::InvalidInput,
                                  "it is " + std::string(path_kind_name(kind)) + ", not a file to write");
}

}  // namespace

// Opens without blocking, then uses fstat on the open descriptor to decide what the target is: a
// regular file is truncated, a character device or FIFO is kept as it is, and anything else is
// refused. O_NONBLOCK is cleared at the end so that later writes behave normally.
IoResult<File> File::open_output(const std::string& path) {
  // Non-blocking, so that a FIFO without a reader fails at once (ENXIO)
  // instead of waiting for one forever.
  auto fd = open_path(path, O_WRONLY | O_CREAT | O_NONBLOCK);
  if (!fd) {
    // ENXIO: a FIFO without a reader, or a socket.
    const PathKind kind = fd.error().code == ENXIO ? path_kind(path) : PathKind::Missing;
    if (kind == PathKind::Fifo)
      return support::io_fail(support::IoError::custom(support::IoErrorKind::WouldBlock,
                                                       "it is a FIFO that no process reads"));
    if (kind == PathKind::Socket) return support::io_fail(not_writable(kind));
    return std::unexpected(std::move(fd).error());
  }
  // From here on `file` owns the descriptor, so every early return below closes it.
  File file(*fd);
  struct stat info {};
  if (::fstat(file.fd_, &info) != 0) return support::io_fail_errno(errno);
  const PathKind kind = kind_of_mode(info.st_mode);
  // Truncation waits until fstat has shown a regular file, so a device or FIFO never has ftruncate
  // applied to it.
  if (kind == PathKind::Regular) {
    if (::ftruncate(file.fd_, 0) != 0) return support::io_fail_errno(errno);
  } else if (kind != PathKind::CharDevice && kind != PathKind::Fifo) {
    return support::io_fail(not_writable(kind));
  }
  // Writes wait as usual once the file is open.
  const int flags = ::fcntl(file.fd_, F_GETFL);
  if (flags < 0 || ::fcntl(file.fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return support::io_fail_errno(errno);
  return file;
}

IoResult<File> File::create_new(const std::string& path) {
  // With O_CREAT and O_EXCL, open fails with EEXIST when any entry is already at the path,
  // including a symbolic link, which is not followed.
  auto fd = open_path(path, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK);
  if (!fd) return std::unexpected(std::move(fd).error());
  return File(*fd);
}

IoResult<File> File::create_temp_beside(const std::string& target, std::string& path) {
  if (has_nul(target))
    return support::io_fail(support::IoError::custom(support::IoErrorKind::InvalidInput,
                                                     "file path contains a nul byte"));
  // For "out/report.xml" the directory is "out/" and the base is "report.xml", giving the template
  // "out/.report.xml.XXXXXX". A target with no slash, such as "log", gives ".log.XXXXXX" in the
  // current directory.
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string name = dir + "." + base + ".XXXXXX";
  // mkostemp replaces the six X characters in place, so it needs a writable buffer that ends in
  // NUL.
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  for (;;) {
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd >= 0) {
      // The caller's `path` is written only on success, and it receives the name mkostemp actually
      // chose.
      path.assign(buffer.data());
      return File(fd);
    }
    if (errno != EINTR) return support::io_fail_errno(errno);
  }
}

// The device and inode come from the open descriptor, so they still identify this file after a
// rename; remove_file_if_same compares against them.
IoResult<FileId> File::id() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return support::io_fail_errno(errno);
  return FileId{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

IoResult<File> File::open_read(const std::string& path) {
  auto fd = open_path(path, O_RDONLY);
  if (!fd) return std::unexpected(std::move(fd).error());
  return File(*fd);
}

IoResult<File> File::open_regular(const std::string& path) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  auto fd = open_path(path, O_RDONLY | O_NONBLOCK);
  if (!fd) return std::unexpected(std::move(fd).error());
  File file(*fd);
  struct stat info {};
  if (::fstat(file.fd_, &info) != 0) return support::io_fail_errno(errno);
  const PathKind kind = kind_of_mode(info.st_mode);
  if (kind != PathKind::Regular)
    return support::io_fail(support::IoError::custom(
        support::IoErrorKind::InvalidInput, "it is " + std::string(path_kind_name(kind)) + ", not a regular file"));
  return file;
}

// The moved-from object is left holding -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  // Without this check, a self-move would close the descriptor and then adopt the -1 that close()
  // just stored.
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
    // contents.size() never exceeds max_bytes, so this subtraction cannot wrap. With max_bytes
    // 10000, a first 8192-byte chunk leaves room for 1808 bytes; a second chunk of 2000 bytes
    // fails. A file of exactly max_bytes is still accepted.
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
  // A file that is already missing (ENOENT) counts as removed. Every other errno is returned to
  // the caller.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return support::io_fail_errno(errno);
  return {};
}

void remove_file_if_same(const std::string& path, const FileId& id) {
  if (has_nul(path)) return;
  struct stat info {};
  // stat follows links, and anything that is not a regular file is left in place without any
  // message.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  if (FileId{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)} != id) return;
  (void)::unlink(path.c_str());
}

support::IoResult<void> rename_file(const std::string& from, const std::string& to) {
  if (has_nul(from) || has_nul(to))
    return support::io_fail(support::IoError::custom(support::IoErrorKind::InvalidInput,
                                                     "file path contains a nul byte"));
  // POSIX rename replaces `to` in one step, but only within one file system; across file systems
  // it fails with EXDEV.
  if (::rename(from.c_str(), to.c_str()) != 0) return support::io_fail_errno(errno);
  return {};
}

PathKind path_kind(const std::string& path) {
  if (has_nul(path)) return PathKind::Missing;
  struct stat info {};
  // Every stat failure, such as EACCES, is reported as Missing, not only ENOENT.
  if (::stat(path.c_str(), &info) != 0) return PathKind::Missing;
  return kind_of_mode(info.st_mode);
}

std::string_view path_kind_name(PathKind kind) {
  switch (kind) {
    case PathKind::Missing: return "missing";
    case PathKind::Regular: return "a regular file";
    case PathKind::Directory: return "a directory";
    case PathKind::CharDevice: return "a character device";
    case PathKind::Fifo: return "a FIFO";
    case PathKind::Socket: return "a socket";
    case PathKind::Other: break;
  }
  return "a special file";
}

std::string absolute_path(const std::string& path) {
  // An empty path is returned unchanged.
  if (path.empty() || path.front() == '/') return path;
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // A directory that was removed, or is out of reach, leaves the path as
    // it is: it still works until someone changes directory.
    if (errno != ERANGE) return path;
    // The buffer doubles until the current directory fits, starting from PATH_MAX.
    buffer.resize(buffer.size() * 2);
  }
  std::string absolute(buffer.data());
  // With a current directory of "/home/x", "out.log" becomes "/home/x/out.log". With "/", no
  // second slash is added, giving "/out.log".
  if (absolute.back() != '/') absolute += '/';
  return absolute + path;
}

bool path_exists(const std::string& path) {
  // A path with a NUL names nothing: the C string would name its prefix.
  if (has_nul(path)) return false;
  struct stat info {};
  // Any stat failure counts as absent, including a permission error on a parent directory.
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace harness::platform
