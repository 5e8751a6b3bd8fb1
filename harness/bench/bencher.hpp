// The benchmark driver handed to a benchmark body, and the two ways of
// running a body: measured, or once as a test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "harness/bench/summary.hpp"

namespace harness::bench {

enum class BenchMode { Auto, Single };

// Makes the optimiser treat the value as used.
template <class T>
inline T black_box(T value) {
  asm volatile("" : : "r,m"(value) : "memory");
  return value;
}

class Bencher {
 public:
  explicit Bencher(BenchMode run_mode) : mode(run_mode) {}

  // Times `inner`: in Auto mode repeatedly, leaving a summary of
  // nanoseconds-per-iteration samples in `summary`; in Single mode once,
  // measuring nothing.
  template <class F>
  void iter(F&& inner) {
    if (mode == BenchMode::Single) {
      run_once(inner);
      return;
    }
    summary = measure([&inner](std::uint64_t n) {
      // A local pointer stays in a register: black_box's memory clobber
      // would make the loop reload one read through the closure each time,
      // an extra load per iteration that a ~20 ns body shows.
      auto* body = &inner;
      for (std::uint64_t i = 0; i < n; ++i) run_once(*body);
    });
  }

  BenchMode mode;
  std::optional<Summary> summary;
  std::uint64_t bytes = 0;  // bytes processed by one iteration, for throughput

 private:
  template <class F>
  static void run_once(F& inner) {
    if constexpr (std::is_void_v<decltype(inner())>) {
      inner();
    } else {
      black_box(inner());
    }
  }

  // Runs n iterations; the library times it, keeping <chrono> out of test files.
  using RunBatch = void (*)(void*, std::uint64_t);
  template <class Batch>
  static Summary measure(Batch&& batch) {
    return measure_batches(&batch, [](void* self, std::uint64_t n) { (*static_cast<Batch*>(self))(n); });
  }
  // Calibrates a batch size, then summarises timed samples of batches.
  static Summary measure_batches(void* batch, RunBatch run);
};

}  // namespace harness::bench
