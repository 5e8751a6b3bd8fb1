// Escaping and character replacement for the JUnit document.
#include "harness/formatters/xml_text.hpp"

#include "harness/support/utf8.hpp"

namespace harness::formatters {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_forbidden_control(unsigned char byte) { return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r'; }

}  // namespace

std::string xml_chars(std::string_view bytes) {
  const std::string text = support::from_utf8_lossy(bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (is_forbidden_control(byte)) {
      out += kReplacement;
    } else if (byte == 0xEF && at + 2 < text.size() && text[at + 1] == '\xBF' &&
               (text[at + 2] == '\xBE' || text[at + 2] == '\xBF')) {
      // U+FFFE and U+FFFF: valid UTF-8, but not XML characters.
      out += kReplacement;
      at += 2;
    } else {
      out += text[at];
    }
  }
  return out;
}

std::string xml_attribute_value(std::string_view text) {
  const std::string chars = xml_chars(text);
  std::string out;
  out.reserve(chars.size());
  for (const char c : chars) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#x9;"; break;
      case '\n': out += "&#xA;"; break;
      case '\r': out += "&#xD;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace harness::formatters
