// A non-recursive reader: open elements live on an explicit stack, so a
// hostile nesting depth costs memory, never the call stack.
#include "harness/foreign/xml.hpp"

#include <charconv>
#include <cstdint>

namespace harness::foreign::xml {

// Returns the first attribute with that key in tag order, or an empty view when it is absent; an
// empty value gives the same result, and has_attribute tells the two apart.
std::string_view Element::attribute(std::string_view key) const {
  for (const auto& [attr_key, value] : attributes)
    if (attr_key == key) return value;
  return {};
}

bool Element::has_attribute(std::string_view key) const {
  for (const auto& attr : attributes)
    if (attr.first == key) return true;
  return false;
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Any byte from 0x80 up is accepted, so UTF-8 names pass without being decoded; the first
// character of a name gets no stricter check.
bool is_name_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == ':' || c == '-' || c == '.';
}

// Encodes the code point as one to four UTF-8 bytes; for example, 0xE9 becomes C3 A9.
// decode_entity keeps cp at or below 0x10FFFF before calling this.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the entity whose body (between `&` and `;`) is `body`.
bool decode_entity(std::string_view body, std::string& out) {
  if (body == "lt") return out += '<', true;
  if (body == "gt") return out += '>', true;
  if (body == "amp") return out += '&', true;
  if (body == "quot") return out += '"', true;
  if (body == "apos") return out += '\'', true;
  // A numeric reference needs '#' plus at least one character, so digits[0] below exists.
  if (body.size() < 2 || body[0] != '#') return false;
  std::string_view digits = body.substr(1);
  int base = 10;
  if (digits[0] == 'x' || digits[0] == 'X') {
    digits.remove_prefix(1);
    base = 16;
  }
  std::uint32_t cp = 0;
  // from_chars stops at the first non-digit, so end has to reach the body's end. "#x" leaves
  // digits empty, and that case is rejected here.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, base);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return false;
  // Code points past the Unicode range and surrogate halves cannot be encoded as UTF-8 characters,
  // so they are refused.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  append_utf8(out, cp);
  return true;
}

// Reads the text in a single pass. Each element is appended to doc_.elements in start-tag order,
// parents list their children by index, and stack_ holds the indices of the elements still open,
// innermost last.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Parsing stops at the first problem. The document counts as complete only with a root element
  // and no element left open.
  Document run() {
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a UTF-8 byte order mark
    while (pos_ < text_.size() && doc_.problem.empty()) step();
    if (doc_.problem.empty()) {
      if (!doc_.has_root())
        doc_.problem = "no root element";
      else if (!stack_.empty())
        doc_.problem = "ends inside <" + doc_.at(stack_.back()).name + ">";
      else
        doc_.complete = true;
    }
    return std::move(doc_);
  }

 private:
  // Recording a problem ends the run loop, so every return after fail leaves the reader where it
  // failed.
  void fail(std::string why) { doc_.problem = std::move(why) + " at byte " + std::to_string(pos_); }

  bool starts_with(std::string_view prefix) const { return text_.substr(pos_).starts_with(prefix); }

  // Skips to just past `terminator`; false when the text ends first.
  bool skip_past(std::string_view terminator) {
    const std::size_t at = text_.find(terminator, pos_);
    if (at == std::string_view::npos) {
      pos_ = text_.size();
      return false;
    }
    pos_ = at + terminator.size();
    return true;
  }

  void step() {
    if (text_[pos_] != '<') return character_data();
    if (starts_with("<!--")) {
      if (!skip_past("-->")) fail("unterminated comment");
      return;
    }
    if (starts_with("<![CDATA[")) return cdata();
    // Processing instructions and DOCTYPE declarations are skipped up to the first '>'.
    if (starts_with("<?") || starts_with("<!")) {
      if (!skip_past(">")) fail("unterminated declaration");
      return;
    }
    if (starts_with("</")) return end_tag();
    start_tag();
  }

  // Text is appended to the innermost open element, so text split by a child is joined:
  // "<a>x<b/>y</a>" gives a the text "xy".
  void character_data() {
    std::string decoded;
    while (pos_ < text_.size() && text_[pos_] != '<') {
      const char c = text_[pos_];
      if (c == '&') {
        const std::size_t semi = text_.find(';', pos_);
        if (semi == std::string_view::npos) return fail("unterminated entity");
        if (!decode_entity(text_.substr(pos_ + 1, semi - pos_ - 1), decoded)) return fail("unknown entity");
        pos_ = semi + 1;
        continue;
      }
      decoded += c;
      ++pos_;
    }
    // Only whitespace may appear outside the root element, as between the prolog and the root.
    if (stack_.empty()) {
      for (const char c : decoded)
        if (!is_space(c)) return fail("text outside the root element");
      return;
    }
    doc_.elements[stack_.back()].text += decoded;
  }

  void cdata() {
    pos_ += std::string_view("<![CDATA[").size();
    const std::size_t end = text_.find("]]>", pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    // CDATA content is added raw, without entity decoding.
    if (stack_.empty()) return fail("CDATA outside the root element");
    doc_.elements[stack_.back()].text += text_.substr(pos_, stop - pos_);
    pos_ = stop;
    // Even when the section is unterminated, the text up to the end has already been added.
    if (end == std::string_view::npos) return fail("unterminated CDATA section");
    pos_ += 3;
  }

  // May return an empty view; each caller treats an empty name as its own error.
  std::string_view name() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  void skip_spaces() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }

  void start_tag() {
    ++pos_;  // '<'
    const std::string_view tag = name();
    if (tag.empty()) return fail("bad start tag");
    // Once the root has closed, any further top-level start tag is refused.
    if (stack_.empty() && doc_.has_root()) return fail("a second root element");
    Element element;
    element.name = tag;
    for (;;) {
      skip_spaces();
      if (pos_ >= text_.size()) return fail("ends inside a start tag");
      const char c = text_[pos_];
      if (c == '>' || c == '/') break;
      const std::string_view key = name();
      if (key.empty()) return fail("bad attribute name");
      skip_spaces();
      if (pos_ >= text_.size() || text_[pos_] != '=') return fail("attribute without a value");
      ++pos_;
      skip_spaces();
      if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return fail("unquoted attribute value");
      const char quote = text_[pos_++];
      std::string value;
      for (;;) {
        if (pos_ >= text_.size()) return fail("ends inside an attribute value");
        const char v = text_[pos_];
        if (v == quote) break;
        if (v == '<') return fail("'<' in an attribute value");
        if (v == '&') {
          const std::size_t semi = text_.find(';', pos_);
          if (semi == std::string_view::npos) return fail("unterminated entity");
          if (!decode_entity(text_.substr(pos_ + 1, semi - pos_ - 1), value)) return fail("unknown entity");
          pos_ = semi + 1;
          continue;
        }
        value += v;
        ++pos_;
      }
      ++pos_;  // closing quote
      // Repeated keys are all kept, and attribute() returns the first of them.
      element.attributes.emplace_back(std::string(key), std::move(value));
    }
    bool self_closing = false;
    // The attribute loop only breaks on '>' or '/', so pos_ is within the text here.
    if (text_[pos_] == '/') {
      if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '>') return fail("bad empty-element tag");
      self_closing = true;
      ++pos_;
    }
    ++pos_;  // '>'
    element.closed = self_closing;
    // The index is taken before the push, so the parent records where the child is about to land.
    const std::size_t index = doc_.elements.size();
    if (!stack_.empty()) doc_.elements[stack_.back()].children.push_back(index);
    doc_.elements.push_back(std::move(element));
    // A self-closing element never goes on the stack, so it needs no end tag.
    if (!self_closing) stack_.push_back(index);
  }

  void end_tag() {
    pos_ += 2;  // "</"
    const std::string_view tag = name();
    skip_spaces();
    if (pos_ >= text_.size() || text_[pos_] != '>') return fail("bad end tag");
    // The end tag must name the innermost open element exactly; there is no recovery from a
    // mismatch. An empty name fails here too.
    if (stack_.empty() || doc_.elements[stack_.back()].name != tag)
      return fail("unexpected </" + std::string(tag) + ">");
    ++pos_;
    doc_.elements[stack_.back()].closed = true;
    stack_.pop_back();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Document doc_;
  std::vector<std::size_t> stack_;
};

}  // namespace

Document parse(std::string_view text) { return Reader(text).run(); }

}  // namespace harness::foreign::xml
