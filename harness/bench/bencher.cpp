#include "harness/bench/bencher.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#include "harness/bench/stats.hpp"

namespace harness::bench {

namespace {

constexpr auto kSampleTarget = std::chrono::milliseconds(1);
constexpr int kSamples = 50;
constexpr auto kTimeBudget = std::chrono::seconds(3);

std::chrono::nanoseconds timed(void* batch, void (*run)(void*, std::uint64_t), std::uint64_t n) {
  const auto start = std::chrono::steady_clock::now();
  run(batch, n);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace

Summary Bencher::measure_batches(void* batch, RunBatch run) {
  // Grow the batch until one batch takes about a millisecond, so that clock
  // resolution does not dominate a sample.
  std::uint64_t n = 1;
  for (;;) {
    const auto took = timed(batch, run, n);
    if (took >= kSampleTarget || n >= (std::uint64_t{1} << 40)) break;
    const auto ns = std::max<std::int64_t>(took.count(), 1);
    const auto scale = std::clamp<std::int64_t>(kSampleTarget.count() * 1'000'000 / ns, 2, 100);
    n *= static_cast<std::uint64_t>(scale);
  }
  std::vector<double> samples;
  samples.reserve(kSamples);
  const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;
  for (int i = 0; i < kSamples; ++i) {
    const auto took = timed(batch, run, n);
    samples.push_back(static_cast<double>(took.count()) / static_cast<double>(n));
    if (std::chrono::steady_clock::now() > deadline) break;
  }
  return make_summary(samples);
}

}  // namespace harness::bench
