// Where the compiled entry of a terminal lives: the directories named by
// TERMINFO, TERMINFO_DIRS and HOME, then the system's default directories.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/term/terminfo/file_system.hpp"

namespace harness::term::terminfo::searcher {

// The directories to search, in order: TERMINFO (when set, whatever its
// bytes); then each piece of TERMINFO_DIRS split at ':' (an empty piece is
// /usr/share/terminfo) when it is set and valid text; otherwise ~/.terminfo
// (when a home directory is known), /etc/terminfo, /lib/terminfo,
// /usr/share/terminfo and /boot/system/data/terminfo.
std::vector<std::string> search_dirs();

// The path of the terminal's entry: the first existing directory / first
// character / name, or directory / the character's code in lowercase hex /
// name. Nothing for an empty name or when no candidate exists.
std::optional<std::string> get_dbpath_for_term(std::string_view name, const FileSystem& fs = os_file_system());

}  // namespace harness::term::terminfo::searcher
