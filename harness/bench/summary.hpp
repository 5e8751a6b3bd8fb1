// The Summary of a benchmark's samples: a plain value, kept apart from the
// statistics so that the benchmark driver's header stays light.
#pragma once

#include <array>

namespace harness::bench {

// Twelve statistics of one sample list. A plain value, freely copied.
struct Summary {
  double sum = 0;
  double min = 0;
  double max = 0;
  double mean = 0;
  double median = 0;
  double var = 0;
  double std_dev = 0;
  double std_dev_pct = 0;
  double median_abs_dev = 0;
  double median_abs_dev_pct = 0;
  std::array<double, 3> quartiles{};  // first quartile, median, third quartile
  double iqr = 0;

  bool operator==(const Summary&) const = default;
};

}  // namespace harness::bench
