// Tolerance matchers: the comparison and the texts of their failures.
#include "harness/check/matchers/numbers.hpp"

#include <algorithm>
#include <cmath>

namespace harness::matchers {

namespace {

std::string number(double value) {
  std::string out;
  check::detail::append_float(out, value);
  return out;
}

}  // namespace

bool Within::match_number(double value) const {
  const double difference = std::fabs(value - target_);
  // Written so that NaN, which compares false, never matches.
  if (kind_ == Kind::absolute) return difference <= tolerance_;
  return difference <= tolerance_ * std::max(std::fabs(value), std::fabs(target_));
}

std::string Within::describe() const {
  return std::string(kind_ == Kind::absolute ? "within " : "within relative ") + number(tolerance_) + " of " +
         number(target_);
}

std::string Within::difference(double value) const {
  const double difference = std::fabs(value - target_);
  std::string out = "differs by " + number(difference);
  if (kind_ == Kind::relative) {
    const double scale = std::max(std::fabs(value), std::fabs(target_));
    out += ", relative " + number(scale > 0 ? difference / scale : 0.0);
  }
  return out;
}

}  // namespace harness::matchers
