// Seed choice and the deterministic shuffle. The hash has no per-process key,
// so a seed reproduces an order on every machine.
#include "harness/selection/shuffle.hpp"

#include <time.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "harness/platform/panic.hpp"
#include "harness/support/siphash.hpp"

namespace harness::selection {
namespace {

std::uint64_t wall_clock_nanos() {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
    platform::panic(std::string("Failed to get system time: ") + std::strerror(errno));
  // A negative second count would become a huge unsigned value in the cast below, so it is
  // rejected first.
  if (now.tv_sec < 0)
    platform::panic("Failed to get system time: the clock reads " + std::to_string(-now.tv_sec) +
                    " seconds before the Unix epoch");
  // Wrapping on purpose: only the low 64 bits of the count matter.
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

std::optional<std::uint64_t> get_shuffle_seed(const cli::TestOpts& opts) {
  if (opts.shuffle_seed) return opts.shuffle_seed;
  if (opts.shuffle) return wall_clock_nanos();
  return std::nullopt;
}

std::uint64_t Rng::rand_u64() {
  support::SipHasher13 hasher;
  hasher.write_u64_le(state_);
  hasher.write_u64_le(extra_);
  // The digest becomes the next state, so each draw depends on all earlier ones. The fixed extra
  // separates generators that share a seed but hash different name lists.
  state_ = hasher.finish();
  return state_;
}

std::uint64_t Rng::rand_range(std::uint64_t start, std::uint64_t end) { return rand_u64() % (end - start) + start; }

std::uint64_t names_hash(const NumberedTests& tests) {
  support::SipHasher13 hasher;
  hasher.write_u64_le(tests.size());
  for (const auto& record : tests.records) record.desc.name.hash_into(hasher);
  return hasher.finish();
}

void shuffle_tests(std::uint64_t seed, NumberedTests& tests) {
  // Mixing in the names' hash makes the same seed permute a different test list differently, while
  // the same list and seed always give the same order.
  Rng rng(seed, names_hash(tests));
  const std::size_t n = tests.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Since r < n - i, i + r stays below n. For example, n = 4 and i = 1 draws r from 0..2 and
    // swaps with index 1, 2 or 3.
    const auto r = static_cast<std::size_t>(rng.rand_range(0, n - i));
    // r == 0 means slot i keeps its own test.
    if (r == 0) continue;
    std::swap(tests.ids[i], tests.ids[i + r]);
    std::swap(tests.records[i], tests.records[i + r]);
  }
}

}  // namespace harness::selection
