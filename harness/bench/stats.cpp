// The statistics operations and Summary construction.
#include "harness/bench/stats.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "harness/platform/panic.hpp"
#include "harness/support/source_place.hpp"

namespace harness::bench {

namespace {

// A broken precondition is a panic: on the main thread it ends the program
// with the text on standard error and status 101.
[[noreturn]] void assertion_failed(const char* text,
                                   support::SourcePlace where = support::SourcePlace::current()) {
  platform::panic(std::string("assertion failed: ") + text, where);
}

void require_not_empty(std::span<const double> samples) {
  if (samples.empty()) assertion_failed("!self.is_empty()");
}

// Maps a double to an integer whose signed order is the IEEE total order:
// for negative values every bit but the sign is flipped.
std::int64_t total_order_key(double x) {
  auto bits = std::bit_cast<std::int64_t>(x);
  bits ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
  return bits;
}

std::vector<double> sorted_copy(std::span<const double> samples) {
  std::vector<double> copy(samples.begin(), samples.end());
  local_sort(copy);
  return copy;
}

}  // namespace

void local_sort(std::span<double> samples) {
  std::stable_sort(samples.begin(), samples.end(),
                   [](double a, double b) { return total_order_key(a) < total_order_key(b); });
}

double sum(std::span<const double> samples) {
  // Shewchuk's exact partial sums: the partials are non-overlapping and
  // together hold the exact sum of the samples seen so far.
  std::vector<double> partials;
  for (double x : samples) {
    std::size_t i = 0;
    for (double y : partials) {
      if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
      const double hi = x + y;
      const double lo = y - (hi - x);
      if (lo != 0.0) partials[i++] = lo;  // also taken for a not-a-number
      x = hi;
    }
    partials.resize(i);
    partials.push_back(x);
  }
  double total = 0.0;
  for (double p : partials) total += p;
  return total;
}

double min(std::span<const double> samples) {
  require_not_empty(samples);
  double m = samples[0];
  for (double x : samples.subspan(1)) m = std::fmin(m, x);
  return m;
}

double max(std::span<const double> samples) {
  require_not_empty(samples);
  double m = samples[0];
  for (double x : samples.subspan(1)) m = std::fmax(m, x);
  return m;
}

double mean(std::span<const double> samples) {
  require_not_empty(samples);
  return sum(samples) / static_cast<double>(samples.size());
}

double median(std::span<const double> samples) { return percentile(samples, 50.0); }

double var(std::span<const double> samples) {
  if (samples.size() < 2) return 0.0;
  // The squared deviations are added plainly, left to right: the variance
  // is defined that way, so its last bits are the same in every build.
  const double m = mean(samples);
  double v = 0.0;
  for (double s : samples) {
    const double x = s - m;
    v = v + x * x;
  }
  return v / static_cast<double>(samples.size() - 1);
}

double std_dev(std::span<const double> samples) { return std::sqrt(var(samples)); }

double std_dev_pct(std::span<const double> samples) {
  const double hundred = 100.0;
  return (std_dev(samples) / mean(samples)) * hundred;
}

double median_abs_dev(std::span<const double> samples) {
  const double med = median(samples);
  std::vector<double> abs_devs;
  abs_devs.reserve(samples.size());
  for (double s : samples) abs_devs.push_back(std::fabs(med - s));
  // The scale factor makes the deviation comparable to a standard deviation.
  const double number = 1.4826;
  return median(abs_devs) * number;
}

double median_abs_dev_pct(std::span<const double> samples) {
  const double hundred = 100.0;
  return (median_abs_dev(samples) / median(samples)) * hundred;
}

// The sorting operations work on a copy: sample lists are short, and the
// caller's order must survive.
double percentile(std::span<const double> samples, double pct) {
  const std::vector<double> sorted = sorted_copy(samples);
  return percentile_of_sorted(sorted, pct);
}

std::array<double, 3> quartiles(std::span<const double> samples) {
  const std::vector<double> sorted = sorted_copy(samples);
  if (sorted.empty()) assertion_failed("!sorted_samples.is_empty()");
  if (sorted.size() == 1) return {sorted[0], sorted[0], sorted[0]};
  return {percentile_of_sorted(sorted, 25.0), percentile_of_sorted(sorted, 50.0),
          percentile_of_sorted(sorted, 75.0)};
}

double iqr(std::span<const double> samples) {
  const std::array<double, 3> q = quartiles(samples);
  return q[2] - q[0];
}

void winsorize(std::span<double> samples, double pct) {
  if (samples.empty()) return;
  std::vector<double> sorted(samples.begin(), samples.end());
  local_sort(sorted);
  const double low = percentile_of_sorted(sorted, pct);
  const double high = percentile_of_sorted(sorted, 100.0 - pct);
  for (double& sample : samples) sample = std::clamp(sample, low, high);
}

double percentile_of_sorted(std::span<const double> sorted_samples, double pct) {
  if (sorted_samples.empty()) assertion_failed("!sorted_samples.is_empty()");
  const std::size_t n = sorted_samples.size();
  if (n == 1) return sorted_samples[0];
  const double zero = 0.0;
  if (!(zero <= pct)) assertion_failed("zero <= pct");
  const double hundred = 100.0;
  if (!(pct <= hundred)) assertion_failed("pct <= hundred");
  if (pct == hundred) return sorted_samples[n - 1];
  const double length = static_cast<double>(n - 1);
  const double rank = (pct / hundred) * length;
  const double lower = std::floor(rank);
  const double d = rank - lower;
  const auto k = static_cast<std::size_t>(lower);
  // rank < n - 1 whenever pct < 100; the guard only keeps the index safe.
  if (k + 1 >= n) return sorted_samples[n - 1];
  const double lo = sorted_samples[k];
  const double hi = sorted_samples[k + 1];
  return (hi - lo) * d + lo;
}

Summary make_summary(std::span<const double> samples) {
  require_not_empty(samples);
  return Summary{
      .sum = sum(samples),
      .min = min(samples),
      .max = max(samples),
      .mean = mean(samples),
      .median = median(samples),
      .var = var(samples),
      .std_dev = std_dev(samples),
      .std_dev_pct = std_dev_pct(samples),
      .median_abs_dev = median_abs_dev(samples),
      .median_abs_dev_pct = median_abs_dev_pct(samples),
      .quartiles = quartiles(samples),
      .iqr = iqr(samples),
  };
}

}  // namespace harness::bench
