// Files for the log and terminfo reads: an owned descriptor with whole
// writes and interrupt-safe reads, and a path-existence query.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "harness/support/io_error.hpp"

namespace harness::platform {

// An open file. Move-only; the destructor closes it (errors ignored).
class File {
 public:
  // Creates the file or truncates it, for writing; mode 0666 less the umask.
  static support::IoResult<File> create_truncate(const std::string& path);
  // Opens an existing file for reading.
  static support::IoResult<File> open_read(const std::string& path);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Writes every byte (see write_all_fd).
  support::IoResult<void> write_all(std::string_view bytes);
  // Reads up to n bytes into buf; 0 at the end of the file. Retries
  // interrupted reads.
  support::IoResult<std::size_t> read(char* buf, std::size_t n);
  // Reads from the current position to the end, failing with InvalidData
  // once more than max_bytes would be read.
  support::IoResult<std::string> read_to_end(std::size_t max_bytes);

  int fd() const { return fd_; }

 private:
  explicit File(int fd) : fd_(fd) {}
  void close() noexcept;

  int fd_ = -1;
};

// Removes the file at path; a file that is already gone is not an error.
support::IoResult<void> remove_file(const std::string& path);

// Whether something exists at path (symbolic links followed).
bool path_exists(const std::string& path);

}  // namespace harness::platform
