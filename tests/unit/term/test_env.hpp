// Test helpers: environment variables restored after each test, and a
// temporary directory removed after it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../scoped_env.hpp"

namespace harness::term::testing {

using harness::testing::ScopedEnv;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "term_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path() const { return path_; }
  std::string operator/(const std::string& part) const { return path_ + "/" + part; }

 private:
  std::string path_;
};

}  // namespace harness::term::testing
