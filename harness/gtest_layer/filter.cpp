// GoogleTest's filter patterns, matched in linear time.
#include "harness/gtest_layer/filter.hpp"

#include <cstddef>

#include "harness/support/glob.hpp"

namespace harness::gtest_layer {
namespace {

// Tries each ':'-separated piece in turn and stops at the first match. For example, "A.*:B.x"
// checked against "B.x" fails on "A.*" and then matches "B.x".
bool any(std::string_view patterns, std::string_view name) {
  for (;;) {
    const std::size_t colon = patterns.find(':');
    if (support::glob_matches(name, patterns.substr(0, colon))) return true;
    if (colon == std::string_view::npos) return false;
    patterns.remove_prefix(colon + 1);
  }
}

}  // namespace

bool filter_matches(std::string_view filter, std::string_view full_name) {
  // Only the first '-' splits the filter. For example, "A.*-A.b" selects A.a but not A.b, and
  // "-A.b" selects every name except A.b.
  const std::size_t dash = filter.find('-');
  if (dash == std::string_view::npos) return any(filter, full_name);
  const std::string_view positive = filter.substr(0, dash);
  return any(positive.empty() ? "*" : positive, full_name) && !any(filter.substr(dash + 1), full_name);
}

}  // namespace harness::gtest_layer
