// The seeded shuffle of a run's tests: the order depends only on the seed
// and on the names (and order) of the tests before shuffling.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "harness/cli/options.hpp"
#include "harness/model/test_fn.hpp"
#include "harness/selection/filter.hpp"

namespace harness::selection {

// The run's seed: shuffle_seed when present (even without shuffle); else,
// with shuffle, the wall clock in nanoseconds since the Unix epoch, modulo
// 2^64; else none. A clock before the epoch panics ("Failed to get system
// time...").
std::optional<std::uint64_t> get_shuffle_seed(const cli::TestOpts& opts);

// A pseudo-random generator driven by SipHash-1-3 with the zero key: each
// draw hashes (state, extra) and makes the digest the new state.
class Rng {
 public:
  Rng(std::uint64_t seed, std::uint64_t extra) : state_(seed), extra_(extra) {}

  std::uint64_t rand_u64();
  // rand_u64() modulo (end - start), plus start. Requires start < end.
  std::uint64_t rand_range(std::uint64_t start, std::uint64_t end);

 private:
  std::uint64_t state_;
  std::uint64_t extra_;  // fixed for the generator's life
};

// The SipHash-1-3 digest of the names of `tests` in their current order:
// the count as 8 bytes, then each TestName's hash stream.
std::uint64_t names_hash(const NumberedTests& tests);

// Reorders the tests in place (Fisher-Yates from the front, driven by an
// Rng seeded with `seed` and names_hash). Ids stay with their records.
void shuffle_tests(std::uint64_t seed, NumberedTests& tests);

}  // namespace harness::selection
