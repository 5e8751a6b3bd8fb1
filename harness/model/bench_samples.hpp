// A measured benchmark: statistics of nanoseconds per iteration, and the
// throughput when the body gave a byte count.
#pragma once

#include <cstdint>

#include "harness/bench/stats.hpp"

namespace harness::model {

struct BenchSamples {
  bench::Summary ns_iter_summ{};
  std::uint64_t mb_s = 0;  // megabytes per second; 0 without a byte count
  bool operator==(const BenchSamples&) const = default;
};

}  // namespace harness::model
