// GoogleTest's --gtest_filter: which "Suite.Name" a filter selects. Kept
// apart from the rest of the layer (no testing:: types) so that its unit
// test can be a GoogleTest executable.
#pragma once

#include <string_view>

namespace harness::gtest_layer {

// Positive ':'-separated patterns, then after the first '-' negative ones;
// '*' matches any run of characters, '?' any one. A filter with no '-' and
// nothing before it matches nothing, as GoogleTest's; "-X" means "*-X".
bool filter_matches(std::string_view filter, std::string_view full_name);

}  // namespace harness::gtest_layer
