// GoogleTest's filter patterns, matched in linear time.
#include "harness/gtest_layer/filter.hpp"

#include <cstddef>

namespace harness::gtest_layer {
namespace {

// Iterative matching with one backtrack point, at the last '*'.
bool glob(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool any(std::string_view patterns, std::string_view name) {
  for (;;) {
    const std::size_t colon = patterns.find(':');
    if (glob(patterns.substr(0, colon), name)) return true;
    if (colon == std::string_view::npos) return false;
    patterns.remove_prefix(colon + 1);
  }
}

}  // namespace

bool filter_matches(std::string_view filter, std::string_view full_name) {
  const std::size_t dash = filter.find('-');
  if (dash == std::string_view::npos) return any(filter, full_name);
  const std::string_view positive = filter.substr(0, dash);
  return any(positive.empty() ? "*" : positive, full_name) && !any(filter.substr(dash + 1), full_name);
}

}  // namespace harness::gtest_layer
