// The help text: the usage line, the option rows laid out from the option
// table, and the fixed epilogue.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "harness/cli/optgroups.hpp"
#include "harness/support/io_error.hpp"

namespace harness::cli {

// Descriptions start in this column, and wrap at this many bytes per line.
inline constexpr std::size_t kDescriptionColumn = 24;
inline constexpr std::size_t kDescriptionWidth = 54;

// "Usage: <program> [OPTIONS] [FILTERS...]".
std::string usage_brief(std::string_view program_name);

// The complete help text for the rows: the brief, "Options:", one laid-out
// entry per row, two empty lines and the epilogue (ending in a line break).
std::string usage_text(std::string_view program_name, std::span<const OptGroup> rows);

// Writes usage_text to standard output.
[[nodiscard]] support::IoResult<void> usage(std::string_view program_name, std::span<const OptGroup> rows);

}  // namespace harness::cli
