// The per-run table of benchmark metrics, ordered by name.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace harness::bench {

// One measured quantity and its noise (for benchmarks: the median and the
// spread max - min, in nanoseconds per iteration).
struct Metric {
  double value = 0;
  double noise = 0;
  bool operator==(const Metric&) const = default;
};

// Metrics by name in byte order. Owned by the console run state and used
// from the main thread only, so it has no lock.
class MetricMap {
 public:
  // Transparent comparison: lookups by string_view without a copy.
  using Map = std::map<std::string, Metric, std::less<>>;

  // Stores a copy of name with Metric{value, noise}, replacing an entry of
  // the same name.
  void insert_metric(std::string_view name, double value, double noise) {
    const Metric metric{value, noise};
    if (auto it = metrics_.find(name); it != metrics_.end()) {
      it->second = metric;
    } else {
      metrics_.emplace(std::string(name), metric);
    }
  }

  // The metric of that name, if any.
  std::optional<Metric> get(std::string_view name) const {
    if (auto it = metrics_.find(name); it != metrics_.end()) return it->second;
    return std::nullopt;
  }

  std::size_t size() const { return metrics_.size(); }
  bool empty() const { return metrics_.empty(); }
  // All entries in name order.
  const Map& entries() const { return metrics_; }

  bool operator==(const MetricMap&) const = default;

 private:
  Map metrics_;
};

}  // namespace harness::bench
