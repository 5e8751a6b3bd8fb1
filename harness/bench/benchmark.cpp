/*
 * Runs a benchmark body in one of two ways: measured under an Auto-mode Bencher, sending one
 * CompletedTest through the completion channel, or once under a Single-mode Bencher as a plain
 * test. Both ways go through bench_body, which yields either the body's failure text or the
 * summary the Bencher left.
 */
#include "harness/bench/benchmark.hpp"

#include <mutex>

#include "harness/bench/bench_format.hpp"
#include "harness/bench/stats.hpp"
#include "harness/platform/capture.hpp"
#include "harness/platform/panic.hpp"

namespace harness::bench {

model::BenchSamples make_bench_samples(const Summary& summary, std::uint64_t bytes) {
  // The median is truncated to whole nanoseconds, with a floor of 1 so the division never divides
  // by zero: 2,000 bytes at 500 ns gives 2,000,000 / 500 = 4,000 MB/s.
  const std::uint64_t ns = std::max<std::uint64_t>(saturating_u64(summary.median), 1);
  // Wrapping multiplication, as unsigned arithmetic does.
  return model::BenchSamples{summary, (bytes * 1000) / ns};
}

void benchmark(model::TestId id, model::TestDesc desc, CompletionSender sender, bool nocapture,
               model::DynamicBenchFn& body) {
  Bencher bencher(BenchMode::Auto);
  auto sink = std::make_shared<platform::CaptureSink>();
  if (!nocapture) platform::set_output_capture(sink);
  // If the body panics or returns a failure, the result stays failed.
  std::expected<std::optional<Summary>, std::string> outcome = std::unexpected(std::string());
  const auto panic = platform::catch_panic([&] { outcome = bench_body(bencher, body); });
  // Capture is switched off before the sink is read, so no later output reaches it.
  platform::set_output_capture(nullptr);

  model::TestResult result = model::TestResult::failed();
  if (!panic && outcome) {
    if (*outcome) {
      result = model::TestResult::bench(make_bench_samples(**outcome, bencher.bytes));
    } else {
      // A body that never called iter leaves no summary, so it is reported with a single zero
      // sample and no throughput.
      const double zero = 0.0;
      result = model::TestResult::bench(model::BenchSamples{make_summary(std::span(&zero, 1)), 0});
    }
  }
  std::string captured;
  {
    // The sink is shared with the capture machinery, so its bytes are copied while its mutex is
    // held.
    std::lock_guard lock(sink->mutex);
    captured = sink->bytes;
  }
  // The run loop keeps its receiver until every benchmark has reported.
  sender.send(model::CompletedTest{id, std::move(desc), std::move(result), std::nullopt, std::move(captured)});
}

model::TestOutcome run_once(model::DynamicBenchFn& body) {
  Bencher bencher(BenchMode::Single);
  auto outcome = bench_body(bencher, body);
  if (!outcome) return std::unexpected(std::move(outcome).error());
  return {};
}

}  // namespace harness::bench
