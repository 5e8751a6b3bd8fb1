// Matchers of numbers within a tolerance: within_abs(x, d) holds when the
// value is at most d from x, within_rel(x, r) when it is at most r times
// the larger magnitude of the two from x. NaN is within nothing.
#pragma once

#include <string>
#include <type_traits>

#include "harness/check/matchers/core.hpp"

namespace harness::matchers {

class Within {
 public:
  enum class Kind { absolute, relative };

  Within(Kind kind, double target, double tolerance) : kind_(kind), target_(target), tolerance_(tolerance) {}

  template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
  bool match(const T& value) const {
    return match_number(static_cast<double>(value));
  }
  std::string describe() const;
  template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
  std::string explain(const T& value) const {
    return difference(static_cast<double>(value));
  }

 private:
  bool match_number(double value) const;
  std::string difference(double value) const;

  Kind kind_;
  double target_;
  double tolerance_;
};

template <class X, class D, std::enable_if_t<std::is_arithmetic_v<X> && std::is_arithmetic_v<D>, int> = 0>
Within within_abs(X target, D tolerance) {
  return Within(Within::Kind::absolute, static_cast<double>(target), static_cast<double>(tolerance));
}

template <class X, class R, std::enable_if_t<std::is_arithmetic_v<X> && std::is_arithmetic_v<R>, int> = 0>
Within within_rel(X target, R tolerance) {
  return Within(Within::Kind::relative, static_cast<double>(target), static_cast<double>(tolerance));
}

}  // namespace harness::matchers
