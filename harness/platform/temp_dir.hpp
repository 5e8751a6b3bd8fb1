// A private directory for files that children write and the harness reads
// back, such as their reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "harness/support/io_error.hpp"

namespace harness::platform {

class TempDir {
 public:
  // A new directory, mode 0700, under $TMPDIR (else /tmp), named after
  // `prefix`.
  static support::IoResult<TempDir> create(const std::string& prefix);

  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&&) = delete;
  // Calls remove().
  ~TempDir();

  const std::string& path() const { return path_; }
  // A path in the directory that was never handed out before; nothing is
  // created there. Thread-safe.
  std::string new_path() const;
  // Removes the files this object handed out that are still there, then
  // the directory if that leaves it empty. Nothing else is touched.
  void remove() noexcept;

 private:
  explicit TempDir(std::string path) : path_(std::move(path)) {}

  std::string path_;
  // Counts handed-out paths; shared so a moved object keeps counting.
  std::unique_ptr<std::atomic<std::uint64_t>> next_ = std::make_unique<std::atomic<std::uint64_t>>(0);
};

}  // namespace harness::platform
