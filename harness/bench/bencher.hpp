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
    const auto once = [&] {
      if constexpr (std::is_void_v<decltype(inner())>) {
        inner();
      } else {
        black_box(inner());
      }
    };
    if (mode == BenchMode::Single) {
      once();
      return;
    }
    summary = measure([&](std::uint64_t n) {
      for (std::uint64_t i = 0; i < n; ++i) once();
    });
  }

  BenchMode mode;
  std::optional<Summary> summary;
  std::uint64_t bytes = 0;  // bytes processed by one iteration, for throughput

 private:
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
