// Glob patterns, as test frameworks' name filters read them.
#pragma once

#include <string_view>

namespace harness::support {

// Whether `text` matches `pattern`: `*` any run of bytes, `?` any one byte,
// every other byte itself (ASCII letters in either case unless
// `case_sensitive`). One backtrack point, the last `*`, keeps it linear in
// practice.
bool glob_matches(std::string_view text, std::string_view pattern, bool case_sensitive = true);

}  // namespace harness::support
