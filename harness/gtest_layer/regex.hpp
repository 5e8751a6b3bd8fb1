// POSIX extended regular expressions, as GoogleTest uses them on Linux for
// death tests and ContainsRegex / MatchesRegex.
#pragma once

#include <string>
#include <string_view>

namespace harness::gtest_layer {

// Whether `pattern` is found in `text` (whole: matches all of it). An
// invalid pattern matches nothing.
bool regex_matches(const std::string& pattern, std::string_view text, bool whole);

}  // namespace harness::gtest_layer
