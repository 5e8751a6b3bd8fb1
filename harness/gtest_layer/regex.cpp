// POSIX regular expressions through <regex.h>, compiled per use.
#include "harness/gtest_layer/regex.hpp"

#include <regex.h>

namespace harness::gtest_layer {

// With whole, the pattern is grouped before anchoring so an alternation anchors as one: "a|b"
// becomes "^(a|b)$", not "^a|b$", which would also accept "xb".
bool regex_matches(const std::string& pattern, std::string_view text, bool whole) {
  const std::string anchored = whole ? "^(" + pattern + ")$" : pattern;
  regex_t compiled;
  // Only whether it matches is needed, so no submatches are kept; a pattern that fails to compile
  // matches nothing.
  if (::regcomp(&compiled, anchored.c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
  // Copied because regexec needs a null-terminated string, which a string_view need not be.
  const std::string subject(text);
  const bool found = ::regexec(&compiled, subject.c_str(), 0, nullptr, 0) == 0;
  ::regfree(&compiled);
  return found;
}

}  // namespace harness::gtest_layer

namespace harness::gtest_layer {
namespace {
template <class Float, class Bits>
bool ulps_apart_at_most_4(Float a, Float b) {
  if (a != a || b != b) return false;
  const auto biased = [](Float x) {
    Bits bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    constexpr Bits sign = Bits(1) << (sizeof(Bits) * 8 - 1);
    return (bits & sign) != 0 ? ~bits + 1 : sign | bits;
  };
  const Bits x = biased(a);
  const Bits y = biased(b);
  return (x >= y ? x - y : y - x) <= 4;
}
}  // namespace

bool almost_equal(float a, float b) { return ulps_apart_at_most_4<float, unsigned int>(a, b); }
bool almost_equal(double a, double b) { return ulps_apart_at_most_4<double, unsigned long long>(a, b); }

}  // namespace harness::gtest_layer
