// Small string helpers shared by the framework adapters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harness::foreign::text {

// Without leading and trailing spaces, tabs, CRs and LFs.
std::string_view trim(std::string_view text);

// The lines of `text` without their '\n' (a final line without one is
// kept; a final '\n' does not start an empty line).
std::vector<std::string_view> lines(std::string_view text);

// A line number: decimal digits only, at most 2^32 - 1.
std::optional<std::uint32_t> parse_line_number(std::string_view text);

// `a`, then `b` on a new line; either alone when the other is empty.
std::string join_lines(std::string_view a, std::string_view b);

// The last `limit` bytes of `text` (trimmed), marked as cut when longer.
std::string tail(std::string_view text, std::size_t limit);

// Joins the texts with `separator` between them.
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

}  // namespace harness::foreign::text
