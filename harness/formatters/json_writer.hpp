// The small writer behind the JSON formatter's fixed templates: one object
// on one line, its members in call order, string values escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace harness::formatters {

// Appends the text as the inside of a JSON string: backspace, tab, line
// feed, form feed and carriage return as \b \t \n \f \r, the double quote
// and the backslash preceded by a backslash, every other byte below 0x20
// and 0x7F as \u00xx (lowercase hex). All other bytes, the slash and the
// bytes of multi-byte UTF-8 characters included, are copied unchanged, each
// run between two escapes in one piece. Text that is not valid UTF-8 is
// first decoded lossily (each invalid sequence becomes U+FFFD).
void append_json_escaped(std::string& out, std::string_view text);

// The escaped form of the text as a new string.
std::string json_escaped(std::string_view text);

// The shortest decimal form that reads back as the same double, never with
// an exponent, without a fraction for whole values: 2, 0.0015, 2500.25.
std::string json_double(double value);

// Builds "{ <member>, <member>, ... }\n". Keys are the formatter's own
// constants and are written as they are; values given as text are escaped.
class JsonLine {
 public:
  // "key": "<escaped value>"
  JsonLine& string(std::string_view key, std::string_view value);
  // "key": <value in decimal>
  JsonLine& integer(std::string_view key, std::uint64_t value);
  // "key": <json_double(value)>
  JsonLine& decimal(std::string_view key, double value);
  // "key": true or false
  JsonLine& boolean(std::string_view key, bool value);
  // A member that is already valid JSON, copied unchanged.
  JsonLine& member(std::string_view json);

  // The object text, closed with " }" and a line feed. The builder is used
  // up: call it once, last.
  std::string finish();

 private:
  JsonLine& key(std::string_view key);

  std::string text_ = "{ ";
  bool empty_ = true;
};

}  // namespace harness::formatters
