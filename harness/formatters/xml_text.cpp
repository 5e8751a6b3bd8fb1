// Escaping and character replacement for the JUnit document.
#include "harness/formatters/xml_text.hpp"

namespace harness::formatters {

std::string xml_chars(std::string_view bytes) {
  std::string out;
  // The input size is only a first guess: replacement characters and escapes can make the result
  // longer, and the string then grows.
  out.reserve(bytes.size());
  put_xml_text(bytes, false, [&](std::string_view piece) { out.append(piece); });
  return out;
}

std::string xml_attribute_value(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Same pieces as xml_chars, with escaping switched on.
  put_xml_text(text, true, [&](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace harness::formatters
