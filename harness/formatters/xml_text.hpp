// Text that any XML 1.0 reader accepts: attribute values and character data
// built from names, messages and output that may hold any bytes.
#pragma once

#include <string>
#include <string_view>

#include "harness/support/utf8.hpp"

namespace harness::formatters {

// The bytes decoded as UTF-8 (invalid sequences become U+FFFD) with every
// character XML 1.0 cannot carry (C0 controls other than tab, line feed and
// carriage return; U+FFFE; U+FFFF) replaced by U+FFFD.
std::string xml_chars(std::string_view bytes);

// An attribute value, ready to stand between double quotes on one line:
// xml_chars of the text with "&", "<", ">" and '"' escaped, and tab, line
// feed and carriage return written as character references ("&#x9;",
// "&#xA;", "&#xD;") so that a reader gets them back unchanged.
std::string xml_attribute_value(std::string_view text);

// The pieces of xml_chars (`escape` false) or xml_attribute_value (`escape`
// true) handed to put(std::string_view) in order, without allocating: safe
// where memory may not be taken (a signal handler).
template <class Put>
void put_xml_text(std::string_view text, bool escape, Put&& put) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  while (!text.empty()) {
    std::size_t invalid = 0;
    const std::size_t length = support::utf8_sequence_length(text, &invalid);
    if (length == 0) {
      put(kReplacement);
      text.remove_prefix(invalid);
      continue;
    }
    const std::string_view sequence = text.substr(0, length);
    text.remove_prefix(length);
    const auto byte = static_cast<unsigned char>(sequence[0]);
    if (length == 3 && sequence == "\xEF\xBF\xBE") {
      put(kReplacement);  // U+FFFE and U+FFFF: valid UTF-8, but not XML characters
    } else if (length == 3 && sequence == "\xEF\xBF\xBF") {
      put(kReplacement);
    } else if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      put(kReplacement);
    } else if (!escape) {
      put(sequence);
    } else {
      switch (byte) {
        case '&': put("&amp;"); break;
        case '<': put("&lt;"); break;
        case '>': put("&gt;"); break;
        case '"': put("&quot;"); break;
        case '\t': put("&#x9;"); break;
        case '\n': put("&#xA;"); break;
        case '\r': put("&#xD;"); break;
        default: put(sequence);
      }
    }
  }
}

}  // namespace harness::formatters
