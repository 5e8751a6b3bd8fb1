// Running a benchmark body: measured (reporting its own completion), or
// once as an ordinary test.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "harness/bench/bencher.hpp"
#include "harness/model/event.hpp"
#include "harness/model/test_fn.hpp"
#include "harness/platform/channel.hpp"

namespace harness::bench {

using CompletionSender = platform::Sender<model::CompletedTest>;

// What running a body under a driver gives: the summary it left (if any),
// or the body's failure text.
template <class Body>
std::expected<std::optional<Summary>, std::string> bench_body(Bencher& bencher, Body& body) {
  auto outcome = body(bencher);
  if (!outcome) return std::unexpected(std::move(outcome).error());
  return bencher.summary;
}

// Measures the body on the calling thread with its output captured (unless
// `nocapture`), and sends the benchmark's one completion.
void benchmark(model::TestId id, model::TestDesc desc, CompletionSender sender, bool nocapture,
               model::DynamicBenchFn& body);

// Runs the body once under a Single-mode driver. Panics propagate.
model::TestOutcome run_once(model::DynamicBenchFn& body);

// The measured result: ns/iter summary and throughput in MB/s.
model::BenchSamples make_bench_samples(const Summary& summary, std::uint64_t bytes);

}  // namespace harness::bench
