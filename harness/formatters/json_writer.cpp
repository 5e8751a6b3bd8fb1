// JSON string escaping, number forms and the one-line object builder.
#include "harness/formatters/json_writer.hpp"

#include "harness/support/numbers.hpp"
#include "harness/support/utf8.hpp"

namespace harness::formatters {

namespace {

// The two-character escape of a byte, or nothing when the byte has none.
std::string_view short_escape(unsigned char byte) {
  switch (byte) {
    case 0x08: return "\\b";
    case 0x09: return "\\t";
    case 0x0A: return "\\n";
    case 0x0C: return "\\f";
    case 0x0D: return "\\r";
    case 0x22: return "\\\"";
    case 0x5C: return "\\\\";
    default: return {};
  }
}

bool needs_escape(unsigned char byte) { return byte < 0x20 || byte == 0x22 || byte == 0x5C || byte == 0x7F; }

}  // namespace

void append_json_escaped(std::string& out, std::string_view text) {
  // Strict readers reject a line with bytes that are not UTF-8.
  if (!support::is_valid_utf8(text)) {
    append_json_escaped(out, support::from_utf8_lossy(text));
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needs_escape(byte)) continue;
    out.append(text.substr(run_start, i - run_start));
    if (const std::string_view escape = short_escape(byte); !escape.empty()) {
      out.append(escape);
    } else {
      const char unicode[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      out.append(unicode, sizeof unicode);
    }
    run_start = i + 1;
  }
  out.append(text.substr(run_start));
}

std::string json_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_json_escaped(out, text);
  return out;
}

std::string json_double(double value) { return support::format_shortest(value); }

// Opens a member: the separator unless it is the first, then the key.
JsonLine& JsonLine::key(std::string_view key) {
  if (!empty_) text_ += ", ";
  empty_ = false;
  text_ += '"';
  text_ += key;
  text_ += "\": ";
  return *this;
}

JsonLine& JsonLine::string(std::string_view key, std::string_view value) {
  this->key(key);
  text_ += '"';
  append_json_escaped(text_, value);
  text_ += '"';
  return *this;
}

JsonLine& JsonLine::integer(std::string_view key, std::uint64_t value) {
  this->key(key);
  text_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::decimal(std::string_view key, double value) {
  this->key(key);
  text_ += json_double(value);
  return *this;
}

JsonLine& JsonLine::boolean(std::string_view key, bool value) {
  this->key(key);
  text_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::member(std::string_view json) {
  if (!empty_) text_ += ", ";
  empty_ = false;
  text_ += json;
  return *this;
}

// An object without members would read "{ }"; the formatter writes none.
std::string JsonLine::finish() {
  text_ += empty_ ? "}\n" : " }\n";
  return std::move(text_);
}

}  // namespace harness::formatters
