// JSON string escaping and number forms for the JSON formatter.
#include "harness/formatters/json_writer.hpp"

#include "harness/support/numbers.hpp"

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

}  // namespace harness::formatters
