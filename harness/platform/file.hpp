// Files for the log, the reports, the CI markers and terminfo reads: an
// owned descriptor with whole writes and interrupt-safe reads, and the path
// operations they need (kinds, temporary files, renames, removal of only
// what the harness created).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "harness/support/io_error.hpp"

namespace harness::platform {

// A file's identity on its file system.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileId&) const = default;
};

// An open file. Move-only; the destructor closes it (errors ignored).
class File {
 public:
  // Opens an existing file for reading.
  static support::IoResult<File> open_read(const std::string& path);
  // Opens an existing regular file for reading, never waiting: anything
  // else (a FIFO, a device, a directory) is InvalidInput saying what it is.
  static support::IoResult<File> open_regular(const std::string& path);
  // Opens `path` for writing output (mode 0666 less the umask when it is
  // created): creates it when missing and truncates
  // a regular file; a character device, or a FIFO that a process reads, is
  // written as it is. Never waits for a FIFO's reader: a FIFO nobody reads,
  // a directory or a socket is an error saying so.
  static support::IoResult<File> open_output(const std::string& path);
  // Creates a new regular file; AlreadyExists when anything is at `path`.
  static support::IoResult<File> create_new(const std::string& path);
  // Creates a new empty file beside `target` (same directory, a hidden name
  // starting with "." and the target's name); its path is stored in `path`.
  static support::IoResult<File> create_temp_beside(const std::string& target, std::string& path);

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
  // Which file this is, for removing it later only if it is still the one.
  support::IoResult<FileId> id() const;

 private:
  explicit File(int fd) : fd_(fd) {}
  void close() noexcept;

  int fd_ = -1;
};

// What a path names (symbolic links followed).
enum class PathKind { Missing, Regular, Directory, CharDevice, Fifo, Socket, Other };
PathKind path_kind(const std::string& path);
// "a FIFO", "a directory", ... for messages.
std::string_view path_kind_name(PathKind kind);

// Removes the file at path; a file that is already gone is not an error.
support::IoResult<void> remove_file(const std::string& path);
// Removes the file at path only when it is still the regular file `id`: a
// file put there by someone else, or a device, is never removed.
void remove_file_if_same(const std::string& path, const FileId& id);
// Replaces `to` by `from` in one step.
support::IoResult<void> rename_file(const std::string& from, const std::string& to);

// The path made absolute against the current directory (unchanged when it
// already is), so that a later chdir cannot move it.
std::string absolute_path(const std::string& path);

// Whether something exists at path (symbolic links followed).
bool path_exists(const std::string& path);

}  // namespace harness::platform
