// Text that any XML 1.0 reader accepts: attribute values and character data
// built from names, messages and output that may hold any bytes.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace harness::formatters
