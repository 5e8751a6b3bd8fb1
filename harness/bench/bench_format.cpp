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

namespace {

std::string zero_padded(std::string digits, std::size_t width) {
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

std::string fmt_thousands_sep(double n, char sep) {
  std::string out;
  bool trailing = false;
  static constexpr int powers[] = {9, 6, 3, 0};
  for (int pow : powers) {
    const std::uint64_t base_int = pow == 9 ? 1000000000 : pow == 6 ? 1000000 : pow == 3 ? 1000 : 1;
    const auto base = static_cast<double>(base_int);
    if (pow == 0 || trailing || n / base >= 1.0) {
      if (pow != 0) {
        const std::string q = std::to_string(saturating_u64(n) / base_int);
        out += trailing ? zero_padded(q, 3) : q;
        out += sep;
      } else {
        // Below 1000 by now. Only a finite value is zero-padded; a
        // not-a-number left over from an infinite input is written as is.
        std::string fraction = support::format_fixed(n, 2);
        out += trailing && std::isfinite(n) ? zero_padded(std::move(fraction), 6) : fraction;
      }
      trailing = true;
    }
    n = std::fmod(n, base);
  }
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
