// Catch2's test specs: names with `*` at either end, quoted names, tags in
// brackets, exclusions with `~` or `exclude:`, `,` for "or" and several
// patterns (or arguments) for "and"; names and tags match ignoring case and
// surrounding spaces. With no spec every test but the hidden ones is
// selected; a spec selects hidden tests it matches.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/catch2_layer/registry.hpp"

namespace harness::catch2_layer {

// Parses command-line test specs into filters of patterns and selects tests with them. Within one
// filter all patterns must hold, and a test is selected when any filter holds. add() drives a
// small character scanner whose state is kept in mode_, excluded_ and token_. end_pattern() turns
// each finished token into a Pattern in current_, and a ',' moves current_ into filters_.
// selects() then tries filters_ together with the still-open current_.
class TestSpec {
 public:
  // Adds one command-line argument; false when it is malformed (a `,`
  // inside quotes or brackets).
  bool add(std::string_view argument) {
    // Each argument starts a fresh scan but keeps current_, so successive arguments narrow the
    // same filter.
    mode_ = Mode::None;
    excluded_ = false;
    token_.clear();
    for (std::size_t i = 0; i < argument.size(); ++i) {
      const char c = argument[i];
      // An escaped character joins the token whatever the mode, for example \[ in a name. A
      // backslash as the last character is kept as an ordinary character.
      if (c == '\\' && i + 1 < argument.size()) {
        if (mode_ == Mode::None) mode_ = Mode::Name;
        token_ += argument[++i];
        continue;
      }
      if (c == ',') {
        // Commas may only separate patterns outside quotes and brackets; anywhere else the
        // argument is refused.
        if (mode_ == Mode::Quoted || mode_ == Mode::Tag) return false;
        end_pattern();
        end_filter();
        continue;
      }
      switch (mode_) {
        case Mode::None:
          // Spaces between patterns are skipped, but once a name has started they belong to it;
          // normalising trims them only at the ends.
          if (c == ' ') break;
          if (c == '~') {
            excluded_ = true;
          } else if (c == '[') {
            mode_ = Mode::Tag;
          } else if (c == '"') {
            mode_ = Mode::Quoted;
          } else {
            mode_ = Mode::Name;
            token_ += c;
          }
          break;
        case Mode::Name:
          if (c == '[') {
            // The "exclude:" prefix directly before a bracket applies to the tag that follows.
            if (token_ == "exclude:") {
              excluded_ = true;
              token_.clear();
            } else {
              end_pattern();
            }
            mode_ = Mode::Tag;
          } else {
            token_ += c;
          }
          break;
        case Mode::Quoted:
          if (c == '"') {
            end_pattern();
          } else {
            token_ += c;
          }
          break;
        case Mode::Tag:
          // A '[' while a tag is still open closes that tag and opens another, so "[x[y]" yields x
          // and y.
          if (c == ']' || c == '[') {
            end_pattern();
            if (c == '[') mode_ = Mode::Tag;
          } else {
            token_ += c;
          }
          break;
      }
    }
    // A quote or bracket still open at the end of the argument is closed here rather than dropped.
    end_pattern();
    return true;
  }

  bool empty() const { return filters_.empty() && current_.empty(); }

  bool selects(const TestEntry& test) const {
    // An empty spec hides tests marked hidden, but any spec at all lets the patterns alone choose.
    if (empty()) return !test.tags.hidden;
    for (const Filter& filter : all_filters())
      if (matches(filter, test)) return true;
    return false;
  }

 private:
  enum class Mode { None, Name, Quoted, Tag };
  struct Pattern {
    bool tag;
    std::string text;  // lower case, trimmed
    bool excluded;
  };
  using Filter = std::vector<Pattern>;

  static std::string normalised(std::string_view text) {
    // For example, "\t Foo Bar\n" gives "foo bar". Text containing nothing but blanks returns
    // empty.
    const std::size_t first = text.find_first_not_of(" \t\n\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\n\r");
    return lower(text.substr(first, last - first + 1));
  }

  void end_pattern() {
    std::string token = token_;
    token_.clear();
    const Mode mode = mode_;
    mode_ = Mode::None;
    bool excluded = excluded_;
    excluded_ = false;
    if (mode == Mode::None) return;
    // This removes the 8 characters of "exclude:" from the token in any mode, so the quoted name
    // "exclude:x" excludes the name x.
    if (token.rfind("exclude:", 0) == 0) {
      excluded = true;
      token.erase(0, 8);
    }
    if (token.empty()) return;
    if (mode == Mode::Tag) {
      // A leading '.' in a tag longer than one character splits it into the tag "." and the rest,
      // so [.db] needs both "." and "db".
      if (token.size() > 1 && token[0] == '.') {
        current_.push_back(Pattern{true, ".", excluded});
        token.erase(0, 1);
      }
      current_.push_back(Pattern{true, lower(token), excluded});
    } else {
      current_.push_back(Pattern{false, normalised(token), excluded});
    }
  }

  void end_filter() {
    // Empty filters, such as those from a doubled ",,", are never stored.
    if (!current_.empty()) filters_.push_back(std::move(current_));
    current_.clear();
  }

  // Returns copies, so a call leaves current_ open for more arguments.
  std::vector<Filter> all_filters() const {
    std::vector<Filter> all = filters_;
    if (!current_.empty()) all.push_back(current_);
    return all;
  }

  static bool name_matches(const std::string& pattern, const std::string& name) {
    std::string text = pattern;
    bool any_start = false;
    bool any_end = false;
    // Only one star is peeled from each end. A pattern of just "*" keeps no text and matches every
    // name as an empty suffix.
    if (!text.empty() && text.front() == '*') {
      text.erase(0, 1);
      any_start = true;
    }
    if (!text.empty() && text.back() == '*') {
      text.pop_back();
      any_end = true;
    }
    const std::string subject = normalised(name);
    if (any_start && any_end) return subject.find(text) != std::string::npos;
    // Suffix test: "*url" matches "parse url" because its last three characters are "url".
    if (any_start) return subject.size() >= text.size() && subject.compare(subject.size() - text.size(), text.size(), text) == 0;
    if (any_end) return subject.rfind(text, 0) == 0;
    return subject == text;
  }

  static bool matches(const Filter& filter, const TestEntry& test) {
    for (const Pattern& p : filter) {
      bool hit = false;
      if (p.tag) {
        // Tags are compared whole against the test's lowered tags, with no wildcards.
        for (const std::string& tag : test.tags.lowered) hit = hit || tag == p.text;
      } else {
        hit = name_matches(p.text, test.name);
      }
      // An included pattern that misses, or an excluded one that hits, fails the whole filter.
      if (hit == p.excluded) return false;
    }
    return true;
  }

  std::vector<Filter> filters_;
  Filter current_;  // the filter being added to; arguments join it
  Mode mode_ = Mode::None;
  bool excluded_ = false;
  std::string token_;
};

}  // namespace harness::catch2_layer
