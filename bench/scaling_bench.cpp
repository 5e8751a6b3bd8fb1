// How selection and the run loop scale with the number of tests: each
// benchmark reports its fitted complexity, which must stay linear.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "harness/execution/run_tests.hpp"
#include "harness/selection/filter.hpp"

namespace {

using harness::model::TestDescAndFn;

// The body of every generated test does no work, so the timings measure selection and the run loop
// rather than the tests themselves.
harness::model::TestOutcome trivial() { return {}; }

// Tests are named suite::case_0, suite::case_1 and so on, and every third one (indices 0, 3, 6,
// ...) is ignored: count 1024 gives 342 ignored tests.
std::vector<TestDescAndFn> make_tests(std::size_t count) {
  std::vector<TestDescAndFn> tests;
  tests.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    harness::model::TestDesc desc;
    desc.name = harness::model::TestName::owned_name("suite::case_" + std::to_string(i));
    desc.ignore = i % 3 == 0;
    tests.push_back({std::move(desc), harness::model::TestFn::static_test(&trivial)});
  }
  return tests;
}

void filter_with_skips(benchmark::State& state) {
  harness::cli::TestOpts opts;
  // Two filters, a skip pattern and RunIgnored::Only are set at once, so each measured call is
  // given all three kinds of selection.
  opts.filters = {"case_1", "case_2"};
  opts.skip = {"7"};
  opts.run_ignored = harness::cli::RunIgnored::Only;
  for (auto _ : state) {
    // Building the input is kept out of the timing, and the vector is rebuilt each iteration
    // because filter_tests takes it by move.
    state.PauseTiming();
    auto tests = make_tests(static_cast<std::size_t>(state.range(0)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(harness::selection::filter_tests(opts, std::move(tests)));
  }
  state.SetComplexityN(state.range(0));
}
// Range with multiplier 4 gives the test counts 1024, 4096, 16384 and 65536, and Complexity fits
// the time against SetComplexityN.
BENCHMARK(filter_with_skips)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// The run loop with every test ignored: scheduling, events and the queues,
// without thread start-up dominating.
void run_loop_ignored_tests(benchmark::State& state, std::size_t threads) {
  harness::cli::TestOpts opts;
  opts.test_threads = threads;
  opts.include_tests = false;
  for (auto _ : state) {
    state.PauseTiming();
    auto tests = make_tests(static_cast<std::size_t>(state.range(0)));
    state.ResumeTiming();
    std::size_t events = 0;
    // The event callback only counts events and returns an empty IoResult, so reporting adds
    // almost nothing to the loop's own cost.
    auto result = harness::execution::run_tests(opts, std::move(tests), [&](harness::model::TestEvent) {
      ++events;
      return harness::support::IoResult<void>{};
    });
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(events);
  }
  state.SetComplexityN(state.range(0));
}
// The same loop with one worker thread and with four; both fits must stay linear in the test
// count.
BENCHMARK_CAPTURE(run_loop_ignored_tests, serial, 1)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();
BENCHMARK_CAPTURE(run_loop_ignored_tests, parallel, 4)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace
