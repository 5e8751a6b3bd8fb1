// Test helper: an in-memory file system that records every status query.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "harness/term/terminfo/file_system.hpp"

namespace harness::term::testing {

class FakeFileSystem final : public terminfo::FileSystem {
 public:
  // Paths that exist. A file added with content also exists.
  std::set<std::string> existing;
  std::map<std::string, std::string> files;
  std::map<std::string, int> open_errors;  // path -> errno of open
  mutable std::vector<std::string> queries;

  bool exists(const std::string& path) const override {
    queries.push_back(path);
    return existing.contains(path) || files.contains(path);
  }

  support::IoResult<std::unique_ptr<terminfo::Reader>> open_read(const std::string& path) const override {
    if (auto error = open_errors.find(path); error != open_errors.end())
      return support::io_fail_errno(error->second);
    auto file = files.find(path);
    if (file == files.end()) return support::io_fail_errno(ENOENT);
    return std::unique_ptr<terminfo::Reader>(std::make_unique<terminfo::MemoryReader>(file->second));
  }
};

}  // namespace harness::term::testing
