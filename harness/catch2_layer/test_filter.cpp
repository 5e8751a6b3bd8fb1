// Reading the command line's name and tag patterns and matching them
// against test cases.
#include "harness/catch2_layer/test_filter.hpp"

#include <utility>

namespace harness::catch2_layer {
namespace {

// Lower case, without surrounding white space: how names are compared.
std::string normalised(std::string_view text) {
  // Only space, tab, newline and carriage return count as blanks, and text made only of them
  // becomes empty. For example, "  Parse URL " becomes "parse url".
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\n\r");
  return lower(text.substr(first, last - first + 1));
}

// A name pattern (normalised, `*` at either end) against a test's name.
bool name_matches(const std::string& pattern, const std::string& name) {
  // At most one '*' is stripped from each end. A lone "*" loses its only star to the front check,
  // which leaves an empty suffix test that every name passes.
  std::string text = pattern;
  bool any_start = false;
  bool any_end = false;
  if (!text.empty() && text.front() == '*') {
    text.erase(0, 1);
    any_start = true;
  }
  if (!text.empty() && text.back() == '*') {
    text.pop_back();
    any_end = true;
  }
  const std::string subject = normalised(name);
  // With both ends open this is a substring test, so "*url*" matches a test named "Parse URL" once
  // the name is normalised.
  if (any_start && any_end) return subject.find(text) != std::string::npos;
  if (any_start) return subject.size() >= text.size() && subject.compare(subject.size() - text.size(), text.size(), text) == 0;
  // rfind starting at 0 only looks at the start of the subject, so this is a prefix test.
  if (any_end) return subject.rfind(text, 0) == 0;
  return subject == text;
}

}  // namespace

// The scan state left by an earlier argument is reset, but current_ is kept. Patterns from several
// arguments therefore join one filter (and), while a ',' starts the next filter (or).
bool TestFilter::add(std::string_view argument) {
  mode_ = Mode::None;
  excluded_ = false;
  token_.clear();
  for (std::size_t i = 0; i < argument.size(); ++i) {
    const char c = argument[i];
    // A backslash takes the next character literally in any mode, and from no mode it starts a
    // name. A lone backslash at the end is treated as an ordinary character.
    if (c == '\\' && i + 1 < argument.size()) {
      if (mode_ == Mode::None) mode_ = Mode::Name;
      token_ += argument[++i];
      continue;
    }
    if (c == ',') {
      // A comma inside quotes or brackets is rejected rather than split.
      if (mode_ == Mode::Quoted || mode_ == Mode::Tag) return false;
      end_pattern();
      end_filter();
      continue;
    }
    switch (mode_) {
      case Mode::None:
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
          // "exclude:[tag]" marks the tag as excluded instead of ending a name that reads
          // "exclude:".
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
        // A '[' right after tag text starts a new tag, so "[a[b]" gives the tags a and b.
        if (c == ']' || c == '[') {
          end_pattern();
          if (c == '[') mode_ = Mode::Tag;
        } else {
          token_ += c;
        }
        break;
    }
  }
  // This closes whatever is still open, so an unclosed tag or quote still counts. The filter
  // itself stays open in current_ for later arguments.
  end_pattern();
  return true;
}

bool TestFilter::selects(const TestEntry& test) const {
  // With no patterns at all, hidden tests are left out. Otherwise hidden status plays no part, and
  // only the patterns decide.
  if (empty()) return !test.tags.hidden;
  for (const Filter& filter : all_filters())
    if (matches(filter, test)) return true;
  return false;
}

void TestFilter::end_pattern() {
  std::string token = token_;
  token_.clear();
  const Mode mode = mode_;
  mode_ = Mode::None;
  bool excluded = excluded_;
  excluded_ = false;
  if (mode == Mode::None) return;
  // The prefix also works in quotes and brackets: [exclude:slow] excludes the tag slow.
  if (token.rfind("exclude:", 0) == 0) {
    excluded = true;
    token.erase(0, 8);
  }
  if (token.empty()) return;
  if (mode == Mode::Tag) {
    // A tag such as [.slow] adds the tag "." as well as "slow". A bare [.] is a single character,
    // so it stays "." alone.
    if (token.size() > 1 && token[0] == '.') {
      current_.push_back(Pattern{true, ".", excluded});
      token.erase(0, 1);
    }
    current_.push_back(Pattern{true, lower(token), excluded});
  } else {
    current_.push_back(Pattern{false, normalised(token), excluded});
  }
}

void TestFilter::end_filter() {
  if (!current_.empty()) filters_.push_back(std::move(current_));
  current_.clear();
}

// The filter still open in current_ counts as one more alternative, without being moved.
std::vector<TestFilter::Filter> TestFilter::all_filters() const {
  std::vector<Filter> all = filters_;
  if (!current_.empty()) all.push_back(current_);
  return all;
}

bool TestFilter::matches(const Filter& filter, const TestEntry& test) {
  for (const Pattern& p : filter) {
    bool hit = false;
    if (p.tag) {
      for (const std::string& tag : test.tags.lowered) hit = hit || tag == p.text;
    } else {
      hit = name_matches(p.text, test.name);
    }
    // Every pattern must hold: an included pattern must hit and an excluded one must miss. For
    // example, "[a]~[b]" passes a test tagged a but not one tagged a and b.
    if (hit == p.excluded) return false;
  }
  return true;
}

}  // namespace harness::catch2_layer
