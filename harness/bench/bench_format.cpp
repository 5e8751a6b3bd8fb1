// Number grouping and the benchmark result line.
#include "harness/bench/bench_format.hpp"

#include <cmath>
#include <limits>

#include "harness/support/numbers.hpp"

namespace harness::bench {

std::uint64_t saturating_u64(double n) {
  if (!(n > 0.0)) return 0;
  if (n >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(n);
}

std::string fmt_thousands_sep(double n, char sep) {
  // Rounded to cents once, before grouping, so that a group that rounds up
  // carries into the next one (999.999 is 1,000.00).
  const std::string fixed = support::format_fixed(n, 2);
  if (!std::isfinite(n)) return fixed;
  const std::size_t first_digit = fixed.front() == '-' ? 1 : 0;
  const std::size_t point = fixed.find('.');
  std::string out = fixed.substr(0, first_digit);
  for (std::size_t at = first_digit; at < point; ++at) {
    if (at != first_digit && (point - at) % 3 == 0) out += sep;
    out += fixed[at];
  }
  out.append(fixed, point);
  return out;
}

std::string fmt_bench_samples(const Summary& summary, std::uint64_t mb_s) {
  const std::string median = fmt_thousands_sep(summary.median, ',');
  const std::string deviation = fmt_thousands_sep(summary.max - summary.min, ',');
  std::string out;
  // Right-aligned in 14 columns; a longer number is never cut.
  if (median.size() < 14) out.append(14 - median.size(), ' ');
  out += median;
  out += " ns/iter (+/- ";
  out += deviation;
  out += ')';
  if (mb_s != 0) {
    out += " = ";
    out += std::to_string(mb_s);
    out += " MB/s";
  }
  return out;
}

}  // namespace harness::bench
