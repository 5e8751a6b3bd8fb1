// Integer parsing with fixed error texts, and decimal forms of doubles.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace harness::support {

enum class ParseIntError { Empty, InvalidDigit, PosOverflow, Zero };

// The error's text: "cannot parse integer from empty string",
// "invalid digit found in string", "number too large to fit in target type",
// "number would be zero for non-zero type".
std::string_view describe(ParseIntError error);

// Reads an unsigned decimal number: digits only, one optional leading "+",
// no white space and no "-".
std::expected<std::uint64_t, ParseIntError> parse_u64(std::string_view text);

// As parse_u64, but 0 is the error Zero.
std::expected<std::uint64_t, ParseIntError> parse_nonzero_u64(std::string_view text);

// The value with exactly `decimals` digits after the point, correctly rounded
// (ties to even on the exact binary value): format_fixed(1.5, 3) == "1.500".
// A not-a-number is "NaN", infinities are "inf" and "-inf".
std::string format_fixed(double value, int decimals);

// The shortest decimal text that reads back as the same double, in plain
// notation (never an exponent), without a fractional part for whole values:
// 0.5, 0.001234567, 12, 2500.25. Shortest means the fewest significant
// digits, then zeros: 1.2345678901234568e20 gives 123456789012345680000.
// Not-a-number and infinities as above.
std::string format_shortest(double value);

}  // namespace harness::support
