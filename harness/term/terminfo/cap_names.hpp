// The capability-name tables of the compiled terminfo format: short names of
// the booleans, numbers and strings in file order, and the strings' long names.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace harness::term::terminfo {

// 44 boolean names ("bw", "am", ... "OTxr"), in the order of the file.
std::span<const std::string_view> boolean_names();

// 39 number names ("cols", "it", "lines", ...); "colors" is index 13.
std::span<const std::string_view> number_names();

// 414 string short names ("cbt", ... "box1"). 124 of them are the placeholder
// "_": such a capability is known by its long name only.
std::span<const std::string_view> string_names();

// 414 string long names ("back_tab", ... "box_chars_1"), same order.
std::span<const std::string_view> string_long_names();

// The key a string capability is stored under: its short name, or its long
// name when the short one is "_". Requires index < 414.
std::string_view string_key(std::size_t index);

}  // namespace harness::term::terminfo
