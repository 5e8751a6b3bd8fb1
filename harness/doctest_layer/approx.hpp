// doctest::Approx: a floating-point value compared within a relative
// tolerance, with doctest's own rule and defaults (epsilon 100 float
// epsilons, scale 1). Compiles as C++17 and C++20.
#pragma once

#include <string>

#include "harness/check/printer.hpp"

namespace doctest {

struct Approx {
  Approx(double value);  // NOLINT: implicit, as doctest's

  // The same tolerances around another value.
  Approx operator()(double value) const {
    Approx approx(value);
    approx.epsilon(m_epsilon);
    approx.scale(m_scale);
    return approx;
  }
  Approx& epsilon(double new_epsilon) {
    m_epsilon = new_epsilon;
    return *this;
  }
  Approx& scale(double new_scale) {
    m_scale = new_scale;
    return *this;
  }

  friend bool operator==(double lhs, const Approx& rhs);
  friend bool operator==(const Approx& lhs, double rhs) { return operator==(rhs, lhs); }
  friend bool operator!=(double lhs, const Approx& rhs) { return !operator==(lhs, rhs); }
  friend bool operator!=(const Approx& lhs, double rhs) { return !operator==(rhs, lhs); }
  friend bool operator<=(double lhs, const Approx& rhs) { return lhs < rhs.m_value || lhs == rhs; }
  friend bool operator<=(const Approx& lhs, double rhs) { return lhs.m_value < rhs || lhs == rhs; }
  friend bool operator>=(double lhs, const Approx& rhs) { return lhs > rhs.m_value || lhs == rhs; }
  friend bool operator>=(const Approx& lhs, double rhs) { return lhs.m_value > rhs || lhs == rhs; }
  friend bool operator<(double lhs, const Approx& rhs) { return lhs < rhs.m_value && lhs != rhs; }
  friend bool operator<(const Approx& lhs, double rhs) { return lhs.m_value < rhs && lhs != rhs; }
  friend bool operator>(double lhs, const Approx& rhs) { return lhs > rhs.m_value && lhs != rhs; }
  friend bool operator>(const Approx& lhs, double rhs) { return lhs.m_value > rhs && lhs != rhs; }

  double m_value;
  double m_epsilon;
  double m_scale;
};

}  // namespace doctest

// Approx( 0.3 ), as doctest shows it.
template <>
struct harness::check::Printer<doctest::Approx> {
  static void print(std::string& out, const doctest::Approx& value) {
    out += "Approx( ";
    detail::append_float(out, value.m_value);
    out += " )";
  }
};
