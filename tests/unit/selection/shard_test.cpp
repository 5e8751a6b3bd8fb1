// Shards: disjoint, covering, balanced, and independent of the order in
// which the tests were registered.
#include "harness/selection/shard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace harness::selection {
namespace {

// A default outcome. These tests never run it; each record only needs some static test function to
// be built.
model::TestOutcome pass() { return {}; }

// Builds one record per name, in the order given, so that the sharding sees nothing but the names.
std::vector<model::TestDescAndFn> named(const std::vector<std::string>& names) {
  std::vector<model::TestDescAndFn> tests;
  for (const auto& name : names) {
    model::TestDescAndFn test{model::TestDesc{}, model::TestFn::static_test(pass)};
    test.desc.name = model::TestName::owned_name(name);
    tests.push_back(std::move(test));
  }
  return tests;
}

std::vector<std::string> names_of(const std::vector<model::TestDescAndFn>& tests) {
  std::vector<std::string> names;
  for (const auto& test : tests) names.emplace_back(test.desc.name.as_slice());
  return names;
}

// Round trip through the real sharding: names become records, shard_tests keeps one share, and the
// names of that share come back in the order shard_tests returned them.
std::vector<std::string> shard_names(std::size_t index, std::size_t total, const std::vector<std::string>& names) {
  return names_of(shard_tests(cli::Shard{index, total}, named(names)));
}

TEST(ShardTests, ShardsAreDisjointBalancedAndCoverEveryTest) {
  std::vector<std::string> names;
  for (int i = 0; i < 23; ++i) names.push_back("t" + std::to_string(100 + i));
  for (const std::size_t total : {1u, 2u, 3u, 7u, 23u, 40u}) {
    std::map<std::string, int> seen;
    for (std::size_t index = 0; index < total; ++index) {
      const auto share = shard_names(index, total, names);
      // Balance check with worked numbers: for 23 names over 7 shards the bound is (23 + 6) / 7 =
      // 4 and the floor is 23 / 7 = 3, so every share holds 3 or 4 names. Over 40 shards each
      // share holds 0 or 1.
      EXPECT_LE(share.size(), (names.size() + total - 1) / total);
      EXPECT_GE(share.size(), names.size() / total);
      for (const auto& name : share) ++seen[name];
    }
    // The names are all distinct, so covering means the map holds all 23 of them. Asserting first
    // stops before the per-name counts, which would be misleading if some name were missing.
    ASSERT_EQ(seen.size(), names.size()) << total;
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name << " of " << total;
  }
}

TEST(ShardTests, DealsByNameOrderAndKeepsTheGivenOrder) {
  const std::vector<std::string> registered{"d", "b", "e", "a", "c"};
  // Name order a b c d e: shard 0 of 2 gets a, c, e, kept in the order given.
  EXPECT_EQ(shard_names(0, 2, registered), (std::vector<std::string>{"e", "a", "c"}));
  // Shard 1 gets b and d by name order. They come back as d, b because d was registered before b.
  EXPECT_EQ(shard_names(1, 2, registered), (std::vector<std::string>{"d", "b"}));
}

TEST(ShardTests, TheShareDependsOnlyOnTheNames) {
  std::vector<std::string> names{"m::x", "a::y", "z", "a::b", "q", "b"};
  auto expected = shard_names(1, 3, names);
  std::sort(expected.begin(), expected.end());
  // Sorting first lets next_permutation start from the lowest ordering and visit all 720 orderings
  // of the six distinct names. Shares are sorted before the comparison because only membership is
  // claimed here.
  std::sort(names.begin(), names.end());
  do {
    auto share = shard_names(1, 3, names);
    std::sort(share.begin(), share.end());
    ASSERT_EQ(share, expected);
  } while (std::next_permutation(names.begin(), names.end()));
}

TEST(ShardTests, MoreShardsThanTestsLeavesSomeEmpty) {
  // Two names over five shards leave at least three shares empty; shard 2 is one of them.
  EXPECT_EQ(shard_names(2, 5, {"a", "b"}), std::vector<std::string>{});
  // An empty list with one shard gives an empty share rather than failing.
  EXPECT_EQ(shard_names(0, 1, {}), std::vector<std::string>{});
}

}  // namespace
}  // namespace harness::selection
