// Number conversions of parameterised strings: %d, %o, %x, %X with their
// flags, precision and width.
#include <cstdint>
#include <string>

#include "harness/term/terminfo/parm.hpp"

namespace harness::term::terminfo::parm {
namespace {

// The digits of the value in base 8, 10 or 16, without prefix.
std::string to_base(std::uint64_t value, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  return out;
}

// Zeros in front of the digits up to `count` characters.
std::string zero_fill(std::string digits, std::size_t count) {
  if (digits.size() < count) digits.insert(0, count - digits.size(), '0');
  return digits;
}

// `sign` followed by the digits, zero-filled so that the whole text has
// `count` characters (the sign counts).
std::string signed_fill(std::string_view sign, std::string digits, std::size_t count) {
  const std::size_t digit_count = count > sign.size() ? count - sign.size() : 0;
  return std::string(sign) + zero_fill(std::move(digits), digit_count);
}

// The zero-fill count handed to the digits is p, p + 1 or p - 1 by case; p
// itself may be any 64-bit value, so the checks avoid adding to it.
bool fill_too_large(std::size_t count) { return count > max_zero_fill; }

std::unexpected<std::string> too_much_zero_fill() {
  return std::unexpected(std::string("format precision too large"));
}

std::expected<std::string, std::string> digits_of(Param value, FormatOp op, const Flags& flags) {
  const std::size_t p = flags.precision;
  const auto as_unsigned = static_cast<std::uint32_t>(value);
  switch (op) {
    case FormatOp::Dec: {
      const std::uint64_t magnitude =
          value < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)) : as_unsigned;
      std::string digits = to_base(magnitude, 10, false);
      if (flags.show_sign) {
        if (fill_too_large(p)) return too_much_zero_fill();
        return signed_fill(value < 0 ? "-" : "+", std::move(digits), p);
      }
      if (value < 0) {
        // The minus sign does not count against the precision.
        if (fill_too_large(p) || fill_too_large(p + 1)) return too_much_zero_fill();
        return signed_fill("-", std::move(digits), p + 1);
      }
      if (fill_too_large(p)) return too_much_zero_fill();
      if (flags.space_sign) return " " + zero_fill(std::move(digits), p);
      return zero_fill(std::move(digits), p);
    }
    // Octal and hexadecimal show the value's 32 bits as unsigned.
    case FormatOp::Oct: {
      std::string digits = to_base(as_unsigned, 8, false);
      // The leading 0 of the alternate form counts against the precision.
      if (flags.alternate_form) {
        const std::size_t count = p == 0 ? 0 : p - 1;
        if (fill_too_large(count)) return too_much_zero_fill();
        return "0" + zero_fill(std::move(digits), count);
      }
      if (fill_too_large(p)) return too_much_zero_fill();
      return zero_fill(std::move(digits), p);
    }
    case FormatOp::HexLower:
    case FormatOp::HexUpper: {
      if (fill_too_large(p)) return too_much_zero_fill();
      const bool upper = op == FormatOp::HexUpper;
      std::string digits = zero_fill(to_base(as_unsigned, 16, upper), p);
      // The 0x prefix does not count against the precision.
      if (flags.alternate_form && value != 0) return (upper ? "0X" : "0x") + digits;
      return digits;
    }
    case FormatOp::Str:
      break;
  }
  return std::unexpected(std::string("non-number on stack with %s"));
}

}  // namespace

std::optional<FormatOp> format_op_from_char(char c) {
  switch (c) {
    case 'd': return FormatOp::Dec;
    case 'o': return FormatOp::Oct;
    case 'x': return FormatOp::HexLower;
    case 'X': return FormatOp::HexUpper;
    case 's': return FormatOp::Str;
    default: return std::nullopt;
  }
}

std::expected<std::string, std::string> format(Param value, FormatOp op, const Flags& flags) {
  // Padding goes after the digits are final, so it never holds zeros.
  auto text = digits_of(value, op, flags);
  if (!text) return text;
  if (flags.width > max_width) return std::unexpected(std::string("format width too large"));
  if (flags.width > text->size()) {
    const std::size_t pad = flags.width - text->size();
    if (flags.left_justify)
      text->append(pad, ' ');
    else
      text->insert(0, pad, ' ');
  }
  return text;
}

}  // namespace harness::term::terminfo::parm
