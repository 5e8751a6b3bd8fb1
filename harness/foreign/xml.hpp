// A small XML reader for the reports that test executables write. It keeps
// what a report was cut off at: a child that crashes mid-run leaves an open
// element for the test that was running, and that is what the judge needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness::foreign::xml {

inline constexpr std::size_t kNoElement = static_cast<std::size_t>(-1);

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // decoded values, in order
  std::string text;                 // the element's own character data, CDATA included
  std::vector<std::size_t> children;  // indexes into Document::elements, in order
  bool closed = false;              // its end tag (or `/>`) was read

  // The attribute's value, or an empty view when it is absent.
  std::string_view attribute(std::string_view key) const;
  bool has_attribute(std::string_view key) const;
};

struct Document {
  std::vector<Element> elements;    // elements[0] is the root when there is one
  bool complete = false;            // the root was closed and nothing but misc followed
  std::string problem;              // why reading stopped early; empty when complete

  bool has_root() const { return !elements.empty(); }
  const Element& root() const { return elements.front(); }
  const Element& at(std::size_t index) const { return elements[index]; }
};

// Reads as much of `text` as is well formed. Never fails: an early end or a
// syntax error stops reading, leaves the elements read so far (those still
// open have closed == false) and says why in `problem`.
Document parse(std::string_view text);

}  // namespace harness::foreign::xml
