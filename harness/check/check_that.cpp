// The text of failed matcher checks.
#include "harness/check/check_that.hpp"

namespace harness::check::detail {

std::string matcher_failure(std::string first_line, const std::string& expected, const std::string& reason) {
  std::string out = std::move(first_line);
  out += "\n  expected: ";
  out += expected;
  if (reason.empty()) return out;
  out += "\n  ";
  // A reason of several lines keeps the entry's indentation on each.
  for (const char c : reason) {
    out += c;
    if (c == '\n') out += "  ";
  }
  return out;
}

std::string thrown_failure(const Caught& caught, const std::string& expected, const std::string& reason) {
  return matcher_failure("threw " + describe(caught), expected, reason);
}

}  // namespace harness::check::detail
