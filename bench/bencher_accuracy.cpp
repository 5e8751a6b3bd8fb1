// Bencher::iter against Google Benchmark on the same bodies, in one process:
// prints both figures per body and their ratio. Run by hand:
// build/dev/bench/bencher_accuracy
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "harness/bench/bencher.hpp"
#include "harness/bench/bench_format.hpp"

namespace {

// A dependent chain of multiply-adds: about 1.3 ns a step on these machines.
std::uint64_t chain(std::uint64_t steps) {
  std::uint64_t x = harness::bench::black_box(std::uint64_t{1});
  for (std::uint64_t i = 0; i < steps; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
  return x;
}

struct Body {
  const char* name;
  std::uint64_t steps;  // 0: a single addition, well under a nanosecond
};

constexpr Body kBodies[] = {{"sub-ns", 0}, {"~20 ns", 15}, {"~1 us", 750}, {"~100 us", 75000}};

std::uint64_t run_body(const Body& body) {
  if (body.steps == 0) return harness::bench::black_box(std::uint64_t{1}) + 1;
  return chain(body.steps);
}

// Google Benchmark's wall and CPU time per iteration of one body. On a busy
// machine its wall figure (a mean) takes in preemptions; the CPU figure
// does not, and is the one to compare a median of wall samples with.
struct Reference {
  double real_ns;
  double cpu_ns;
};

// Keeps Google Benchmark's time per iteration of each body, in order.
class Collect : public benchmark::BenchmarkReporter {
 public:
  explicit Collect(std::vector<Reference>& out) : out_(out) {}
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      out_.push_back({run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()});
    }
  }

 private:
  std::vector<Reference>& out_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const auto& body : kBodies)
    benchmark::RegisterBenchmark(body.name, [&body](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(run_body(body));
    });
  benchmark::Initialize(&argc, argv);
  std::vector<Reference> reference;
  Collect reporter(reference);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("%-10s %14s %14s %40s %10s\n", "body", "Google wall", "Google CPU", "Bencher::iter", "ratio/CPU");
  for (std::size_t i = 0; i < std::size(kBodies); ++i) {
    harness::bench::Bencher bencher(harness::bench::BenchMode::Auto);
    // The same closure as Google Benchmark's: a reference to the body.
    const Body& body = kBodies[i];
    bencher.iter([&body] { return run_body(body); });
    const double ours = bencher.summary->median;
    const Reference theirs = i < reference.size() ? reference[i] : Reference{0, 0};
    std::printf("%-10s %14.2f %14.2f %40s %10.3f\n", kBodies[i].name, theirs.real_ns, theirs.cpu_ns,
                harness::bench::fmt_bench_samples(*bencher.summary, 0).c_str(),
                theirs.cpu_ns > 0 ? ours / theirs.cpu_ns : 0.0);
  }
  return 0;
}
