// Telling which framework built a test executable, without running it: a
// test executable given an option it does not know may run its tests.
#pragma once

#include <expected>
#include <string>

#include "harness/foreign/framework.hpp"

namespace harness::foreign_run {

// HARNESS_FRAMEWORK when set (gtest, catch2 or doctest), else the one
// framework whose names the executable's bytes hold: its symbols, or its
// command-line options when it is linked in statically. An error names the
// executable and says what to do.
std::expected<foreign::Framework, std::string> detect_framework(const std::string& executable);

// The frameworks whose marks `bytes` holds, as a bit set by Framework value.
unsigned framework_marks(std::string_view bytes);

}  // namespace harness::foreign_run
