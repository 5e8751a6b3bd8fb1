// The in-place stable sort: the order std::stable_sort gives, ties in their
// first order, for permutations of one cycle and of many.
#include "harness/support/sort_in_place.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace harness::support {
namespace {

// Move-only, so a copy anywhere would not compile; `tag` tells ties apart.
struct Item {
  int key;
  std::unique_ptr<int> tag;
};

std::vector<Item> make(const std::vector<int>& keys) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < keys.size(); ++i) items.push_back({keys[i], std::make_unique<int>(static_cast<int>(i))});
  return items;
}

// "key/tag" for each item, in order.
std::vector<std::string> shown(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const Item& item : items) out.push_back(std::to_string(item.key) + "/" + std::to_string(*item.tag));
  return out;
}

std::vector<std::string> expected_for(const std::vector<int>& keys) {
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t i = 0; i < keys.size(); ++i) pairs.emplace_back(keys[i], static_cast<int>(i));
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& [key, tag] : pairs) out.push_back(std::to_string(key) + "/" + std::to_string(tag));
  return out;
}

void sort_keys(std::vector<Item>& items) {
  stable_sort_in_place(items, [](const Item& a, const Item& b) { return a.key < b.key; });
}

TEST(StableSortInPlace, MatchesStableSortOnPermutationsOfOneAndManyCycles) {
  const std::vector<std::vector<int>> cases = {
      {},
      {7},
      {1, 2, 3},              // already sorted
      {3, 2, 1},              // two fixed points apart
      {2, 1, 4, 3, 6, 5},     // three cycles of two
      {2, 3, 4, 5, 1},        // one cycle through every item
      {5, 1, 5, 0, 1, 5, 0},  // ties in several places
      {4, 4, 4, 4},
  };
  for (const auto& keys : cases) {
    auto items = make(keys);
    sort_keys(items);
    EXPECT_EQ(shown(items), expected_for(keys)) << ::testing::PrintToString(keys);
  }
}

TEST(StableSortInPlace, MatchesStableSortOnShuffledInputs) {
  std::mt19937 random(12345);
  for (int round = 0; round < 50; ++round) {
    std::vector<int> keys(static_cast<std::size_t>(round) * 7);
    for (int& key : keys) key = static_cast<int>(random() % 20);
    auto items = make(keys);
    sort_keys(items);
    EXPECT_EQ(shown(items), expected_for(keys)) << "round " << round;
  }
}

}  // namespace
}  // namespace harness::support
