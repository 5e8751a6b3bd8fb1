// doctest::Approx's defaults and its comparison rule.
#include "harness/doctest_layer/approx.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doctest {

// The default tolerance is 100 float epsilons, about 1.19e-5, held as a double, with scale 1.
Approx::Approx(double value)
    : m_value(value), m_epsilon(static_cast<double>(std::numeric_limits<float>::epsilon()) * 100), m_scale(1.0) {}

// 1.0 against 1.00001 differs by 1e-5, which is below 1.19e-5 times 2.00001, so they are equal.
bool operator==(double lhs, const Approx& rhs) {
  return std::fabs(lhs - rhs.m_value) <
         rhs.m_epsilon * (rhs.m_scale + std::max<double>(std::fabs(lhs), std::fabs(rhs.m_value)));
}

}  // namespace doctest
