// Worker count from the environment or the processor affinity.
#include "harness/selection/concurrency.hpp"

#include <string>

#include "harness/platform/env.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/system.hpp"
#include "harness/support/numbers.hpp"

namespace harness::selection {

// When set, the variable replaces the processor count entirely; 0, a minus sign or a value beyond
// 64 bits panics instead of falling back.
std::size_t get_concurrency() {
  if (const auto value = platform::env_var("VREK_TEST_THREADS")) {
    const auto threads = support::parse_nonzero_u64(*value);
    if (!threads) platform::panic("VREK_TEST_THREADS is `" + *value + "`, should be a positive integer.");
    return static_cast<std::size_t>(*threads);
  }
  const std::size_t cpus = platform::available_cpus();
  // An unknown processor count reads as 0, and raising it to 1 keeps callers from ever getting
  // zero workers.
  return cpus == 0 ? 1 : cpus;
}

}  // namespace harness::selection
