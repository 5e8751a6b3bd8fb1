// The interpreter of parameterised terminfo strings ("%p1%d" and friends):
// a one-pass machine over bytes with a stack of 32-bit numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace harness::term::terminfo::parm {

// A parameter or stack value. There are no string values, so %s and %l fail.
using Param = std::int32_t;

// The 26 static ("A"-"Z") and 26 dynamic ("a"-"z") variables, all 0 at first.
// Owned by the caller of expand, which may keep or discard the changes.
struct Variables {
  std::array<Param, 26> static_vars{};
  std::array<Param, 26> dynamic_vars{};
};

enum class FormatOp { Dec, Oct, HexLower, HexUpper, Str };

// The conversion of 'd', 'o', 'x', 'X' or 's'; nothing for any other byte.
std::optional<FormatOp> format_op_from_char(char c);

struct Flags {
  std::size_t width = 0;      // minimum field width, padded with spaces
  std::size_t precision = 0;  // minimum number of digits, zero-filled
  bool alternate_form = false;
  bool left_justify = false;
  bool show_sign = false;
  bool space_sign = false;
};

// Limits that keep hostile input from allocating without bound. Real
// capabilities stay far below them.
inline constexpr std::size_t max_zero_fill = 65535;
inline constexpr std::size_t max_width = 65535;
inline constexpr std::size_t max_output = std::size_t{1} << 20;

// Expands `bytes` with up to nine parameters (missing ones are 0, extra ones
// ignored). Returns the expansion, or an error text such as "stack is
// empty"; on error nothing is returned but `vars` keeps changes made so far.
// An unfinished "%" sequence at the end of the input is dropped. Fails too
// on division by zero, on INT_MIN divided by -1, and when the output would
// exceed max_output bytes.
std::expected<std::string, std::string> expand(std::string_view bytes, std::span<const Param> params,
                                               Variables& vars);

// Formats one value: the digits (zero-filled to the precision), then spaces
// up to the width. Fails for Str ("non-number on stack with %s"), for a
// zero-fill count above max_zero_fill and for a width above max_width.
std::expected<std::string, std::string> format(Param value, FormatOp op, const Flags& flags);

}  // namespace harness::term::terminfo::parm
