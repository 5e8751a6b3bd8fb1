// The file-system calls of the terminfo reader (status queries and opening an
// entry), behind an interface that tests replace.
#pragma once

#include <memory>
#include <string>

#include "harness/support/io_error.hpp"
#include "harness/term/terminfo/reader.hpp"

namespace harness::term::terminfo {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whether a status query on the path succeeds, following links.
  virtual bool exists(const std::string& path) const = 0;
  // Opens the file for reading; the reader closes it when destroyed.
  virtual support::IoResult<std::unique_ptr<Reader>> open_read(const std::string& path) const = 0;
};

// The real file system, through POSIX calls. Stateless, so shared freely.
const FileSystem& os_file_system();

}  // namespace harness::term::terminfo
