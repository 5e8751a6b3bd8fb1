// Catch2's test filters: names with `*` at either end, quoted names, tags in
// brackets, exclusions with `~` or `exclude:`, `,` for "or" and several
// patterns (or arguments) for "and"; names and tags match ignoring case and
// surrounding spaces. With no filter every test but the hidden ones is
// selected; a filter selects hidden tests it matches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness/catch2_layer/registry.hpp"

namespace harness::catch2_layer {

class TestFilter {
 public:
  // Adds one command-line argument; false when it is malformed (a `,`
  // inside quotes or brackets).
  bool add(std::string_view argument);

  bool empty() const { return filters_.empty() && current_.empty(); }

  bool selects(const TestEntry& test) const;

 private:
  enum class Mode { None, Name, Quoted, Tag };
  struct Pattern {
    bool tag;
    std::string text;  // lower case, trimmed
    bool excluded;
  };
  using Filter = std::vector<Pattern>;

  void end_pattern();
  void end_filter();
  std::vector<Filter> all_filters() const;
  static bool matches(const Filter& filter, const TestEntry& test);

  std::vector<Filter> filters_;
  Filter current_;  // the filter being added to; arguments join it
  Mode mode_ = Mode::None;
  bool excluded_ = false;
  std::string token_;
};

}  // namespace harness::catch2_layer
