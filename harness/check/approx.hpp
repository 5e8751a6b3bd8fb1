// Floating-point comparison with a tolerance: `x == approx(0.3)` holds when
// x is within the relative or absolute tolerance, or the given number of
// representable steps (ULPs), of 0.3.
#pragma once

#include <cstdint>
#include <string>

#include "harness/check/printer.hpp"

namespace harness::check {

class Approx {
 public:
  static constexpr double kDefaultRel = 1.1920928955078125e-05;  // 100 * FLT_EPSILON

  explicit Approx(double target) : target_(target) {}

  // Relative tolerance, a fraction of the larger magnitude (default about
  // 1.2e-5, 100 float epsilons: loose enough for float arithmetic).
  Approx& rel(double tolerance) {
    rel_ = tolerance;
    return *this;
  }
  // Absolute tolerance (default 0).
  Approx& abs(double tolerance) {
    abs_ = tolerance;
    return *this;
  }
  // Representable doubles allowed between the two (default 0: not used).
  Approx& ulps(std::uint64_t steps) {
    ulps_ = steps;
    return *this;
  }

  double target() const { return target_; }
  double rel_tolerance() const { return rel_; }
  double abs_tolerance() const { return abs_; }
  std::uint64_t ulps_tolerance() const { return ulps_; }
  // Whether value is close enough; NaN is close to nothing.
  bool matches(double value) const;

  friend bool operator==(double value, const Approx& approx) { return approx.matches(value); }
  friend bool operator==(const Approx& approx, double value) { return approx.matches(value); }
  friend bool operator!=(double value, const Approx& approx) { return !approx.matches(value); }
  friend bool operator!=(const Approx& approx, double value) { return !approx.matches(value); }

 private:
  double target_;
  double rel_ = kDefaultRel;
  double abs_ = 0;
  std::uint64_t ulps_ = 0;
};

inline Approx approx(double target) { return Approx(target); }

// approx(0.3), or approx(0.3, rel 1e-09, abs 0.001, ulps 4) naming the
// tolerances that differ from the defaults.
template <>
struct Printer<Approx> {
  static void print(std::string& out, const Approx& value);
};

}  // namespace harness::check
