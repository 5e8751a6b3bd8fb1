/*
 * Reads environment variables either raw or only when they are valid UTF-8, and finds the home
 * directory from HOME or else from the password database.
 */
#include "harness/platform/env.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "harness/support/utf8.hpp"

namespace harness::platform {

std::optional<std::string> env_var_bytes(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> env_var(const char* name) {
  auto value = env_var_bytes(name);
  // Invalid UTF-8 reads as unset.
  if (value && !support::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

std::optional<std::string> home_dir() {
  if (auto home = env_var_bytes("HOME")) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it sets no limit; 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A failed lookup or no entry for the user gives nothing.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  if (found->pw_dir == nullptr) return std::nullopt;
  return std::string(found->pw_dir);
}

}  // namespace harness::platform
