// Round-robin over the names' byte order: balanced shares, no hashing.
#include "harness/selection/shard.hpp"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace harness::selection {

std::vector<model::TestDescAndFn> shard_tests(const cli::Shard& shard, std::vector<model::TestDescAndFn> tests) {
  std::vector<std::size_t> by_name(tests.size());
  std::iota(by_name.begin(), by_name.end(), std::size_t{0});
  std::stable_sort(by_name.begin(), by_name.end(), [&](std::size_t a, std::size_t b) {
    return tests[a].desc.name.as_slice() < tests[b].desc.name.as_slice();
  });
  std::vector<bool> keep(tests.size(), false);
  for (std::size_t rank = shard.index; rank < by_name.size(); rank += shard.total) keep[by_name[rank]] = true;

  // In place: the share is never a second copy of the suite.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tests.size(); ++i) {
    if (!keep[i]) continue;
    if (kept != i) tests[kept] = std::move(tests[i]);
    ++kept;
  }
  tests.erase(tests.begin() + static_cast<std::ptrdiff_t>(kept), tests.end());
  return tests;
}

}  // namespace harness::selection
