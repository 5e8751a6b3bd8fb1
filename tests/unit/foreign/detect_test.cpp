// Telling the framework from an executable's bytes: each mark counts only
// whole, wherever its search starts.
#include <gtest/gtest.h>

#include <string>

#include "harness/foreign_run/detect.hpp"

namespace {

using harness::foreign::Framework;
using harness::foreign_run::framework_marks;

// One bit per Framework, placed at the enum's integer value, the same shape as framework_marks'
// result.
unsigned bit(Framework framework) { return 1U << static_cast<unsigned>(framework); }

// A mark must appear whole. "N5Catch7Session" without its leading prefix and "_ZM5Catch" count for
// nothing, and a partial "N7doctest" must not stop a later whole "_ZN7doctest" from being found.
// The s literal keeps the embedded NUL bytes in the string.
TEST(FrameworkMarks, CountOnlyWholeMarks) {
  using std::string_literals::operator""s;
  const struct {
    const char* what;
    std::string bytes;
    unsigned marks;
  } cases[] = {
      {"nothing", "plain text", 0},
      {"a mark at the very start", "_ZN5Catch7Session3runEv", bit(Framework::Catch2)},
      {"a mark at the very end", "xx_ZN7doctest", bit(Framework::Doctest)},
      {"the tail without its prefix", "N5Catch7Session _ZM5Catch", 0},
      {"a later whole mark after a partial one", "N7doctest _ZN7doctest", bit(Framework::Doctest)},
      {"a mark whose prefix is one letter", "_ZTIN7testing4TestE", bit(Framework::Gtest)},
      {"an option's name", "--gtest_list_tests", bit(Framework::Gtest)},
      {"bytes around the marks", "\0\x7f_ZN7testing8internal\0"s, bit(Framework::Gtest)},
      {"two frameworks", "list-test-cases list-test-names-only", bit(Framework::Doctest) | bit(Framework::Catch2)},
  };
  for (const auto& c : cases) EXPECT_EQ(framework_marks(c.bytes), c.marks) << c.what;
}

}  // namespace
