/*
 * Creates a fresh directory under $TMPDIR (or /tmp when it is unset or empty) and hands out
 * numbered paths in it: 0, 1, 2 and so on. The counter lives on the heap, so a moved object keeps
 * numbering, and remove() unlinks exactly those names before the directory.
 */
#include "harness/platform/temp_dir.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "harness/platform/env.hpp"

namespace harness::platform {

support::IoResult<TempDir> TempDir::create(const std::string& prefix) {
  std::string base = env_var("TMPDIR").value_or("");
  if (base.empty()) base = "/tmp";
  std::string templ = base + "/" + prefix + ".XXXXXX";
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  // mkdtemp rewrites the six X's in place, hence the writable NUL-terminated copy.
  if (::mkdtemp(buffer.data()) == nullptr) return support::io_fail_errno(errno);
  return TempDir(std::string(buffer.data()));
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)), next_(std::move(other.next_)) {
  // An empty path makes the moved-from object's destructor remove nothing.
  other.path_.clear();
}

TempDir::~TempDir() { remove(); }

std::string TempDir::new_path() const { return path_ + "/" + std::to_string(next_->fetch_add(1)); }

void TempDir::remove() noexcept {
  if (path_.empty() || !next_) return;
  const std::uint64_t handed_out = next_->load();
  try {
    for (std::uint64_t i = 0; i < handed_out; ++i) (void)::unlink((path_ + "/" + std::to_string(i)).c_str());
  } catch (...) {
    // No memory for a name: the directory stays, with what it holds.
  }
  (void)::rmdir(path_.c_str());
  path_.clear();
}

}  // namespace harness::platform
