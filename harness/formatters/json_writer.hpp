// The pieces the JSON formatter's fixed templates are filled with: escaped
// string values and numbers.
#pragma once

#include <string>
#include <string_view>

namespace harness::formatters {

// Appends the text as the inside of a JSON string: backspace, tab, line
// feed, form feed and carriage return as \b \t \n \f \r, the double quote
// and the backslash preceded by a backslash, every other byte below 0x20
// and 0x7F as \u00xx (lowercase hex). All other bytes, the slash and the
// bytes of multi-byte UTF-8 characters included, are copied unchanged, each
// run between two escapes in one piece.
void append_json_escaped(std::string& out, std::string_view text);

// The escaped form of the text as a new string.
std::string json_escaped(std::string_view text);

// The shortest decimal form that reads back as the same double, never with
// an exponent, without a fraction for whole values: 2, 0.0015, 2500.25.
std::string json_double(double value);

}  // namespace harness::formatters
