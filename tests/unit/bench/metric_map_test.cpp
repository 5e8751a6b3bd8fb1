// The per-run metric table.
#include "harness/bench/metric_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace harness::bench {
namespace {

// Looking up an absent name gives nullopt. A second insert under the same name replaces the first,
// so the size stays 1.
TEST(MetricMap, InsertReplacesAnEntryOfTheSameName) {
  MetricMap map;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.get("bench::a"), std::nullopt);

  map.insert_metric("bench::a", 1234.5, 100);
  EXPECT_EQ(map.get("bench::a"), (Metric{1234.5, 100}));

  map.insert_metric("bench::a", 2.0, 0.5);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.get("bench::a"), (Metric{2.0, 0.5}));
}

TEST(MetricMap, KeepsNamesInByteOrderAndOwnsThem) {
  MetricMap map;
  {
    std::string transient = "b";
    // Each name goes through one std::string that is reassigned and then destroyed, so intact
    // names afterwards show that the map keeps its own copies.
    for (const char* name : {"b", "a b", "B", "a", "\xc3\xa9"}) {
      transient = name;
      map.insert_metric(transient, 1, 0);
    }
    transient = "overwritten";
  }
  std::vector<std::string> names;
  for (const auto& [name, metric] : map.entries()) names.push_back(name);
  // The names sort by bytes: 'B' before 'a', "a" before "a b", and the byte 0xC3 after all ASCII.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "a b", "b", "\xc3\xa9"}));
}

}  // namespace
}  // namespace harness::bench
