// Calibrating the batch size and taking the samples behind Bencher::iter.
#include "harness/bench/bencher.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#include "harness/bench/stats.hpp"
#include "harness/platform/system.hpp"

namespace harness::bench {

namespace {

constexpr auto kSampleTarget = std::chrono::milliseconds(1);
constexpr std::size_t kSamples = 50;
constexpr std::size_t kMaxAttempts = 500;
constexpr auto kTimeBudget = std::chrono::seconds(3);
constexpr double kWinsorPct = 5.0;
// A sample whose wall time exceeds the thread's own processor time by more
// than this share lost the processor to another thread meanwhile.
constexpr double kMaxStolenShare = 0.02;

struct Sample {
  double ns_per_iter;
  bool undisturbed;
};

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
  // On a busy machine many samples include time spent waiting for a
  // processor; those are set aside while enough undisturbed ones come in.
  // A body that blocks by design is never undisturbed: then all count.
  std::vector<Sample> taken;
  taken.reserve(kSamples);
  std::size_t undisturbed = 0;
  const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;
  while (undisturbed < kSamples && taken.size() < kMaxAttempts) {
    const auto cpu_before = platform::thread_cpu_time();
    const auto took = timed(batch, run, n);
    const auto cpu = platform::thread_cpu_time() - cpu_before;
    const auto stolen = static_cast<double>((took - cpu).count());
    const bool clean = stolen <= kMaxStolenShare * static_cast<double>(took.count());
    taken.push_back(Sample{static_cast<double>(took.count()) / static_cast<double>(n), clean});
    undisturbed += clean ? 1 : 0;
    if (taken.size() >= kSamples && std::chrono::steady_clock::now() > deadline) break;
  }
  const bool only_undisturbed = undisturbed >= kSamples / 5;
  std::vector<double> samples;
  samples.reserve(taken.size());
  for (const Sample& sample : taken)
    if (sample.undisturbed || !only_undisturbed) samples.push_back(sample.ns_per_iter);
  // A sample that caught an interrupt is clamped to the 5th/95th
  // percentile, so the reported spread describes the body.
  winsorize(samples, kWinsorPct);
  return make_summary(samples);
}

}  // namespace harness::bench
