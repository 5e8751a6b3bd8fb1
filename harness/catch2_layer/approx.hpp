// Catch2's Approx (Catch::Detail::Approx in v2, Catch::Approx in v3) and
// the Approx matcher of vectors. A value equals an Approx when it is within
// the margin, or within epsilon times (scale + |the Approx's value|).
#pragma once

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "harness/catch2_layer/matchers.hpp"
#include "harness/catch2_layer/stringify.hpp"

namespace Catch {
namespace Detail {

class Approx {
 public:
  // The default epsilon is 100 float epsilons (about 1.19e-5), with margin and scale 0, so
  // Approx(100) accepts values within about 0.00119 of 100.
  explicit Approx(double value)
      : epsilon_(static_cast<double>(std::numeric_limits<float>::epsilon()) * 100), margin_(0.0), scale_(0.0),
        value_(value) {}
  // Any type convertible to double, such as int or float, is converted once and then handled as a
  // double.
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  explicit Approx(const T& value) : Approx(static_cast<double>(value)) {}

  // A zero-valued Approx that serves as a holder of tolerances; operator() then stamps a value
  // into each copy, as ApproxMatcher does.
  static Approx custom() { return Approx(0); }

  // Only the value changes sign; epsilon, margin and scale carry over to the copy.
  Approx operator-() const {
    Approx negated(*this);
    negated.value_ = -value_;
    return negated;
  }
  // A new Approx of `value` with this one's tolerances.
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  Approx operator()(const T& value) const {
    Approx copy(*this);
    copy.value_ = static_cast<double>(value);
    return copy;
  }

  // Setters return *this so calls chain, as in Approx(x).epsilon(0.01).margin(1e-6); range checks
  // happen in the out-of-line setters.
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  Approx& epsilon(const T& new_epsilon) {
    set_epsilon(static_cast<double>(new_epsilon));
    return *this;
  }
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  Approx& margin(const T& new_margin) {
    set_margin(static_cast<double>(new_margin));
    return *this;
  }
  // scale takes any value unchecked; it is added to |value| in the relative tolerance, so
  // Approx(0).scale(1) tolerates epsilon instead of nothing.
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  Approx& scale(const T& new_scale) {
    scale_ = static_cast<double>(new_scale);
    return *this;
  }

  // Either test passing is enough. With Approx(100).epsilon(0.01) the relative margin is 0.01 * (0
  // + 100) = 1, so 100.9 equals it and 101.5 does not; a NaN on either side fails both tests.
  bool equals(double other) const {
    // An infinite value would make the relative margin infinite too.
    return within(value_, other, margin_) ||
           within(value_, other, epsilon_ * (scale_ + std::fabs(std::isinf(value_) ? 0 : value_)));
  }
  double value() const { return value_; }
  std::string toString() const;

  // Both operand orders forward to equals, so x == Approx(y) and Approx(y) == x agree.
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  friend bool operator==(const T& lhs, const Approx& rhs) {
    return rhs.equals(static_cast<double>(lhs));
  }
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  friend bool operator==(const Approx& lhs, const T& rhs) {
    return lhs.equals(static_cast<double>(rhs));
  }
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  friend bool operator!=(const T& lhs, const Approx& rhs) {
    return !rhs.equals(static_cast<double>(lhs));
  }
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  friend bool operator!=(const Approx& lhs, const T& rhs) {
    return !lhs.equals(static_cast<double>(rhs));
  }
  // Passes when strictly below the value or approximately equal to it, so 100.5 <=
  // Approx(100).epsilon(0.01) holds even though 100.5 > 100.
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  friend bool operator<=(const T& lhs, const Approx& rhs) {
    return static_cast<double>(lhs) < rhs.value_ || rhs.equals(static_cast<double>(lhs));
  }
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  friend bool operator<=(const Approx& lhs, const T& rhs) {
    return lhs.value_ < static_cast<double>(rhs) || lhs.equals(static_cast<double>(rhs));
  }
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  friend bool operator>=(const T& lhs, const Approx& rhs) {
    return static_cast<double>(lhs) > rhs.value_ || rhs.equals(static_cast<double>(lhs));
  }
  template <class T, class = std::enable_if_t<std::is_constructible_v<double, T>>>
  friend bool operator>=(const Approx& lhs, const T& rhs) {
    return lhs.value_ > static_cast<double>(rhs) || lhs.equals(static_cast<double>(rhs));
  }

 private:
  // Both one-sided tests must hold, which amounts to |a - b| <= margin; any NaN makes a comparison
  // false.
  static bool within(double a, double b, double margin) { return (a + margin >= b) && (b + margin >= a); }
  // Throw std::domain_error for a value out of range, as Catch2 does.
  void set_epsilon(double e);
  void set_margin(double m);

  // Relative factor, multiplied by (scale_ + |value_|).
  double epsilon_;
  // Absolute tolerance, tried independently of epsilon_.
  double margin_;
  // Added to |value_| so values near zero can still get a usable relative tolerance.
  double scale_;
  double value_;
};

}  // namespace Detail

using Detail::Approx;

// Lets stringify render an Approx in failure texts through toString.
template <>
struct StringMaker<Detail::Approx> {
  static std::string convert(const Detail::Approx& value) { return value.toString(); }
};

namespace literals {
// Enables 1.5_a; the long double narrows to double through the template constructor.
inline Detail::Approx operator""_a(long double value) { return Detail::Approx(value); }
inline Detail::Approx operator""_a(unsigned long long value) { return Detail::Approx(value); }
}  // namespace literals

namespace Matchers {

// Approx(vector): equal sizes and each element approximately equal.
template <class T, class AllocComp, class AllocMatch>
class ApproxMatcher : public MatcherBase<std::vector<T, AllocMatch>> {
 public:
  explicit ApproxMatcher(std::vector<T, AllocComp> wanted) : wanted_(std::move(wanted)) {}
  // Sizes must match first; then each element is compared against approx_ restamped with
  // wanted_[i], and the first mismatch ends the search.
  bool match(const std::vector<T, AllocMatch>& v) const override {
    if (v.size() != wanted_.size()) return false;
    for (std::size_t i = 0; i < v.size(); ++i)
      if (v[i] != approx_(wanted_[i])) return false;
    return true;
  }
  std::string describe() const override { return "is approx: " + Detail::stringify(wanted_); }
  template <class U, class = std::enable_if_t<std::is_constructible_v<double, U>>>
  ApproxMatcher& epsilon(const U& e) {
    approx_.epsilon(e);
    return *this;
  }
  template <class U, class = std::enable_if_t<std::is_constructible_v<double, U>>>
  ApproxMatcher& margin(const U& m) {
    approx_.margin(m);
    return *this;
  }
  template <class U, class = std::enable_if_t<std::is_constructible_v<double, U>>>
  ApproxMatcher& scale(const U& s) {
    approx_.scale(s);
    return *this;
  }

 private:
  std::vector<T, AllocComp> wanted_;
  // Starts from custom(), so the matcher's epsilon, margin and scale calls adjust the tolerances
  // that apply to every element.
  mutable Detail::Approx approx_ = Detail::Approx::custom();
};

// AllocMatch defaults to AllocComp, so the matched vector must use the wanted vector's allocator
// unless it is named explicitly.
template <class T, class AllocComp, class AllocMatch = AllocComp>
ApproxMatcher<T, AllocComp, AllocMatch> Approx(const std::vector<T, AllocComp>& wanted) {
  return ApproxMatcher<T, AllocComp, AllocMatch>(wanted);
}

}  // namespace Matchers
}  // namespace Catch

using Catch::Detail::Approx;
