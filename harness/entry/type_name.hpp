// Type names as typed tests show them. Library-internal.
#pragma once

#include <string>
#include <string_view>

namespace harness::entry::detail {

// A demangled type name as it would be written in source: std::string for
// std::__cxx11::basic_string<char, std::char_traits<char>,
// std::allocator<char> >, std::set<int> without its default comparator and
// allocator, const before the type it qualifies, `>>` closing nested
// arguments, numbers without suffixes (std::array<int, 3>).
std::string readable_type_name(std::string_view demangled);

}  // namespace harness::entry::detail
