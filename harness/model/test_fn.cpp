/*
 * Copies and converts test bodies. A static body is copied by value, and a benchmark body is
 * rewrapped as its run-once test kind, moving a dynamic one.
 */
#include "harness/model/test_fn.hpp"

namespace harness::model {

TestFn TestFn::clone_static() const {
  if (const auto* test = std::get_if<StaticTestFn>(&body_)) return TestFn(kind_, *test);
  return TestFn(kind_, std::get<StaticBenchFn>(body_));
}

TestFn TestFn::into_bench_as_test() && {
  switch (kind_) {
    case Kind::StaticBench: return static_bench_as_test(std::get<StaticBenchFn>(body_));
    case Kind::DynamicBench: return dynamic_bench_as_test(std::move(std::get<DynamicBenchFn>(body_)));
    default: return std::move(*this);
  }
}

}  // namespace harness::model
