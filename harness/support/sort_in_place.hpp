// A stable sort that moves each element at most twice and never holds a
// second copy of the elements: for vectors of large records, where the
// temporary buffer of std::stable_sort would be as large as half of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace harness::support {

template <class T, class Less>
void stable_sort_in_place(std::vector<T>& items, Less less) {
  if (std::is_sorted(items.begin(), items.end(), less)) return;
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); });
  // Position i takes the element at order[i]: each cycle of the
  // permutation is walked once, holding one element aside. A placed
  // position is marked by pointing order at itself.
  for (std::size_t start = 0; start < items.size(); ++start) {
    if (order[start] == start) continue;
    T held = std::move(items[start]);
    std::size_t at = start;
    while (order[at] != start) {
      const std::size_t from = order[at];
      items[at] = std::move(items[from]);
      order[at] = at;
      at = from;
    }
    items[at] = std::move(held);
    order[at] = at;
  }
}

}  // namespace harness::support
