// The text forms the JUnit formatter needs to keep its XML document on one
// line: captured output as CDATA sections, attribute values.
#pragma once

#include <string>
#include <string_view>

namespace harness::formatters {

// Replaces every non-overlapping occurrence of `from` (not empty), scanning
// once from the left; replacements are not scanned again.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// The text as CDATA without any line feed: "]]>" and "<?" are split across
// two sections, each line feed becomes "&#xA;" between sections, empty
// sections are dropped, and the whole is wrapped in "<![CDATA[...]]>".
// str_to_cdata("x\ny") == "<![CDATA[x]]>&#xA;<![CDATA[y]]>".
std::string str_to_cdata(std::string_view text);

// The attribute value as it is, except that each line feed is written as
// "&#xA;" so that the document stays on one line. Nothing else is escaped.
std::string xml_attribute_value(std::string_view text);

}  // namespace harness::formatters
