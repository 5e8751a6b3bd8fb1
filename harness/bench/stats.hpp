// Statistics over benchmark samples: the operations behind each field of a
// Summary, over a list of doubles.
#pragma once

#include <span>

#include "harness/bench/summary.hpp"

namespace harness::bench {

// Every field computed from the same samples with the operation of the same
// name. Stops with "assertion failed: !self.is_empty()" when there are none.
Summary make_summary(std::span<const double> samples);

// None of the operations below modifies its input; those that sort work on
// a sorted copy. All but sum, var and std_dev need at least one sample and
// stop the program with an assertion text otherwise.

// Exact sum: the samples are added without intermediate rounding loss, so
// 1e100 + 1 - 1e100 is 1. The sum of nothing is 0.
double sum(std::span<const double> samples);
// The smallest / largest sample, ignoring not-a-numbers where another
// value is there.
double min(std::span<const double> samples);
double max(std::span<const double> samples);
double mean(std::span<const double> samples);
// percentile(samples, 50).
double median(std::span<const double> samples);
// The sample variance (divided by n - 1); 0 for fewer than two samples.
double var(std::span<const double> samples);
double std_dev(std::span<const double> samples);
// std_dev as a percentage of the mean.
double std_dev_pct(std::span<const double> samples);
// Median absolute deviation from the median, scaled by 1.4826 so that it
// estimates the standard deviation of normally distributed samples.
double median_abs_dev(std::span<const double> samples);
// median_abs_dev as a percentage of the median.
double median_abs_dev_pct(std::span<const double> samples);
// The pct-th percentile (0..100), interpolating linearly between samples.
double percentile(std::span<const double> samples, double pct);
// The percentiles 25, 50 and 75.
std::array<double, 3> quartiles(std::span<const double> samples);
// Third quartile minus first quartile.
double iqr(std::span<const double> samples);

// The pct-th percentile of an already sorted list. Stops with
// "assertion failed: !sorted_samples.is_empty()" on an empty list and,
// for more than one sample, with "assertion failed: zero <= pct" or
// "assertion failed: pct <= hundred" when pct is outside 0..100 (a
// not-a-number pct fails the first).
double percentile_of_sorted(std::span<const double> sorted_samples, double pct);

// Clamps every sample into the range between the pct-th and the
// (100 - pct)-th percentile, so that a few outliers (a preemption, an
// interrupt) cannot stretch min, max or the mean. pct within 0..50; an empty
// list stays empty.
void winsorize(std::span<double> samples, double pct);

// Stable sort by the IEEE 754 total order: negative not-a-numbers, -inf,
// ..., -0.0, +0.0, ..., +inf, positive not-a-numbers.
void local_sort(std::span<double> samples);

}  // namespace harness::bench
