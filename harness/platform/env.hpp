// Environment variables. A value that is not valid UTF-8 counts as absent.
#pragma once

#include <optional>
#include <string>

namespace harness::platform {

// The variable's value, or nothing when it is unset or not valid UTF-8.
std::optional<std::string> env_var(const char* name);

// The variable's raw bytes, whatever they are, or nothing when unset.
std::optional<std::string> env_var_bytes(const char* name);

// The user's home directory: HOME, else the user database; nothing when
// neither knows one.
std::optional<std::string> home_dir();

}  // namespace harness::platform
