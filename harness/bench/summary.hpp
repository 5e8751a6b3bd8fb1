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

  // Spelled out rather than defaulted so that C++17 test files take it.
  bool operator==(const Summary& other) const {
    return sum == other.sum && min == other.min && max == other.max && mean == other.mean &&
           median == other.median && var == other.var && std_dev == other.std_dev &&
           std_dev_pct == other.std_dev_pct && median_abs_dev == other.median_abs_dev &&
           median_abs_dev_pct == other.median_abs_dev_pct && quartiles == other.quartiles && iqr == other.iqr;
  }
  bool operator!=(const Summary& other) const { return !(*this == other); }
};

}  // namespace harness::bench
