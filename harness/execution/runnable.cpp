/*
 * RunnableTest::run dispatches on the body's kind: plain test bodies run directly,
 * benchmark-as-test bodies run once through bench::run_once, and the two pure benchmark kinds give
 * an error outcome instead. into_runnable sorts a TestFn into a test or bench wrapper, and
 * RunnableBench::into_body turns either bench kind into one callable.
 */
#include "harness/execution/runnable.hpp"

#include "harness/bench/benchmark.hpp"

namespace harness::execution {

namespace {

[[gnu::noinline]] model::TestOutcome run_static_test(model::StaticTestFn fn) { return bench::black_box(fn()); }

[[gnu::noinline]] model::TestOutcome run_dynamic_test(model::DynamicTestFn fn) { return bench::black_box(fn()); }

[[gnu::noinline]] model::TestOutcome run_bench_as_test(model::DynamicBenchFn& fn) {
  return bench::black_box(bench::run_once(fn));
}

}  // namespace

model::TestOutcome RunnableTest::run() {
  switch (fn_.kind()) {
    case Kind::StaticTest: return run_static_test(fn_.static_test_fn());
    case Kind::DynamicTest: return run_dynamic_test(std::move(fn_.dynamic_test_fn()));
    case Kind::StaticBenchAsTest: {
      // A static bench body is wrapped in a local DynamicBenchFn so that both bench-as-test kinds
      // share one runner.
      model::DynamicBenchFn body(fn_.static_bench_fn());
      return run_bench_as_test(body);
    }
    case Kind::DynamicBenchAsTest: return run_bench_as_test(fn_.dynamic_bench_fn());
    case Kind::StaticBench:
    case Kind::DynamicBench: break;
  }
  return std::unexpected(std::string("benchmark body run as a test"));
}

model::DynamicBenchFn RunnableBench::into_body() && {
  if (fn_.kind() == model::TestFn::Kind::StaticBench) return model::DynamicBenchFn(fn_.static_bench_fn());
  return std::move(fn_.dynamic_bench_fn());
}

std::variant<RunnableTest, RunnableBench> into_runnable(model::TestFn fn) {
  if (fn.is_bench()) return RunnableBench(std::move(fn));
  return RunnableTest(std::move(fn));
}

}  // namespace harness::execution
