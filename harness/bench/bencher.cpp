#include "harness/bench/bencher.hpp"

#include <algorithm>

namespace harness::bench {

namespace {

constexpr auto kSampleTarget = std::chrono::milliseconds(1);
constexpr int kSamples = 50;
constexpr auto kTimeBudget = std::chrono::seconds(3);
constexpr double kWinsorPct = 5.0;

}  // namespace

Summary Bencher::measure_batches(void* batch, RunBatch run) {
  // Grow the batch until one batch takes about a millisecond, so that clock
  // resolution does not dominate a sample.
  std::uint64_t n = 1;
  for (;;) {
    const auto took = run(batch, n);
    if (took >= kSampleTarget || n >= (std::uint64_t{1} << 40)) break;
    const auto ns = std::max<std::int64_t>(took.count(), 1);
    const auto scale = std::clamp<std::int64_t>(kSampleTarget.count() * 1'000'000 / ns, 2, 100);
    n *= static_cast<std::uint64_t>(scale);
  }
  std::vector<double> samples;
  samples.reserve(kSamples);
  const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;
  for (int i = 0; i < kSamples; ++i) {
    const auto took = run(batch, n);
    samples.push_back(static_cast<double>(took.count()) / static_cast<double>(n));
    if (std::chrono::steady_clock::now() > deadline) break;
  }
  // A sample that caught a preemption or an interrupt is clamped to the
  // 5th/95th percentile, so the reported spread describes the body.
  winsorize(samples, kWinsorPct);
  return make_summary(samples);
}

}  // namespace harness::bench
