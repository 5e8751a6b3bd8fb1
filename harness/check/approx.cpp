// Tolerance comparison of doubles and the text of an Approx.
#include "harness/check/approx.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace harness::check {

namespace {

// Doubles ordered as unsigned integers, so that neighbours differ by one.
std::uint64_t ordered_bits(double value) {
  // Negative doubles have the sign bit set and are inverted, so a larger magnitude maps lower.
  // Positive doubles gain the sign bit, which places them above every negative. As a result, -0.0
  // and +0.0 end up one apart.
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

}  // namespace

bool Approx::matches(double value) const {
  if (std::isnan(value) || std::isnan(target_)) return false;
  // Equal values, including equal infinities, match here before the infinity test rejects the
  // rest.
  if (value == target_) return true;
  if (std::isinf(value) || std::isinf(target_)) return false;
  // Example: with target 100 and value 100.001, the difference of 0.001 lies within the default
  // rel times 100.001 (about 0.00119), so the values match.
  const double difference = std::fabs(value - target_);
  if (difference <= abs_) return true;
  if (difference <= rel_ * std::max(std::fabs(value), std::fabs(target_))) return true;
  // Steps are counted only when a ULP tolerance was set, and only after both tolerances fail.
  if (ulps_ > 0) {
    const std::uint64_t a = ordered_bits(value);
    const std::uint64_t b = ordered_bits(target_);
    return (a > b ? a - b : b - a) <= ulps_;
  }
  return false;
}

void Printer<Approx>::print(std::string& out, const Approx& value) {
  out += "approx(";
  detail::append_float(out, value.target());
  // Each tolerance is printed only when it differs from its default.
  if (value.rel_tolerance() != Approx::kDefaultRel) {
    out += ", rel ";
    detail::append_float(out, value.rel_tolerance());
  }
  if (value.abs_tolerance() != 0) {
    out += ", abs ";
    detail::append_float(out, value.abs_tolerance());
  }
  if (value.ulps_tolerance() != 0) {
    out += ", ulps ";
    detail::append_unsigned(out, value.ulps_tolerance());
  }
  out += ')';
}

}  // namespace harness::check
