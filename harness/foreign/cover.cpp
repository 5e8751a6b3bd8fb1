#include "harness/foreign/cover.hpp"

#include <algorithm>
#include <numeric>

namespace harness::foreign {

std::vector<CoverPart> prefix_cover(const std::vector<std::string>& keys, const std::vector<bool>& wanted) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  // wanted_before[i]: how many of the first i sorted keys are wanted.
  std::vector<std::size_t> wanted_before(order.size() + 1, 0);
  for (std::size_t i = 0; i < order.size(); ++i) wanted_before[i + 1] = wanted_before[i] + (wanted[order[i]] ? 1 : 0);

  // Ranges of sorted keys sharing their first `depth` bytes; an explicit
  // stack, since names may be longer than the call stack is deep.
  struct Range {
    std::size_t lo;
    std::size_t hi;
    std::size_t depth;
  };
  std::vector<CoverPart> parts;
  std::vector<Range> pending{{0, order.size(), 0}};
  while (!pending.empty()) {
    const Range range = pending.back();
    pending.pop_back();
    const std::size_t count = wanted_before[range.hi] - wanted_before[range.lo];
    if (count == 0) continue;
    if (count == range.hi - range.lo) {
      parts.push_back({order[range.lo], range.depth, false});
      continue;
    }
    std::size_t at = range.lo;
    // Keys that end here sort first; they are only themselves.
    while (at < range.hi && keys[order[at]].size() == range.depth) {
      if (wanted[order[at]]) parts.push_back({order[at], range.depth, true});
      ++at;
    }
    // The rest, by their next byte; pushed last to first so that the
    // pieces come out in key order.
    std::vector<Range> children;
    while (at < range.hi) {
      const char next = keys[order[at]][range.depth];
      std::size_t end = at + 1;
      while (end < range.hi && keys[order[end]][range.depth] == next) ++end;
      children.push_back({at, end, range.depth + 1});
      at = end;
    }
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return parts;
}

}  // namespace harness::foreign
