// Approx's checked setters and its text.
#include "harness/catch2_layer/approx.hpp"

namespace Catch::Detail {

// Rejects an epsilon below 0 or above 1 with std::domain_error before storing it, so a rejected
// call leaves the previous epsilon in place.
void Approx::set_epsilon(double e) {
  if (e < 0 || e > 1.0)
    throw std::domain_error("Invalid Approx::epsilon: " + std::to_string(e) + ", Approx::epsilon has to be in [0, 1]");
  epsilon_ = e;
}

void Approx::set_margin(double m) {
  if (m < 0)
    throw std::domain_error("Invalid Approx::margin: " + std::to_string(m) + ", Approx::Margin has to be non-negative.");
  margin_ = m;
}

// Shows only the value, never the tolerances, between "Approx( " and " )".
std::string Approx::toString() const { return "Approx( " + StringMaker<double>::convert(value_) + " )"; }

}  // namespace Catch::Detail
