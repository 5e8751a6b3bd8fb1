// CDATA sections and attribute values for the JUnit document.
#include "harness/formatters/xml_writer.hpp"

namespace harness::formatters {

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (true) {
    const std::size_t found = text.find(from, start);
    if (found == std::string_view::npos) break;
    out.append(text.substr(start, found - start));
    out.append(to);
    start = found + from.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string str_to_cdata(std::string_view text) {
  // Each step works on the result of the one before, in this order: the
  // line-feed step creates the empty sections the last step drops.
  std::string cdata = replace_all(text, "]]>", "]]]]><![CDATA[>");
  cdata = replace_all(cdata, "<?", "<]]><![CDATA[?");
  cdata = replace_all(cdata, "\n", "]]>&#xA;<![CDATA[");
  cdata = replace_all(cdata, "<![CDATA[]]>", "");
  return "<![CDATA[" + cdata + "]]>";
}

std::string xml_attribute_value(std::string_view text) { return replace_all(text, "\n", "&#xA;"); }

}  // namespace harness::formatters
