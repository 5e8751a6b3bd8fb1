// Which registered tests take part in a run or listing, and in what form:
// name filters, skips, the should-panic exclusion, ignore modes, benchmark
// conversion, and the numbered lists of tests and benchmarks.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "harness/cli/options.hpp"
#include "harness/model/test_fn.hpp"

namespace harness::selection {

using model::TestDescAndFn;
using model::TestId;

// Applies filters, then skips, then the should-panic exclusion, then the
// ignore mode. Keeps the order of the kept records; removed ones are
// released at once. Matching is on the name text: equality with
// filter_exact, a byte-wise substring otherwise.
std::vector<TestDescAndFn> filter_tests(const cli::TestOpts& opts, std::vector<TestDescAndFn> tests);

// Turns StaticBench and DynamicBench bodies into their single-run test kinds;
// everything else, and every record's place, is unchanged.
std::vector<TestDescAndFn> convert_benchmarks_to_tests(std::vector<TestDescAndFn> tests);

// A run's tests and their ids, side by side: the records stay in the vector
// they arrived in, so numbering a suite of 100,000 tests copies none of them.
struct NumberedTests {
  std::vector<TestId> ids;
  std::vector<TestDescAndFn> records;

  std::size_t size() const { return records.size(); }
  bool empty() const { return records.empty(); }
};

// The records of a run, numbered with one counter across both lists.
struct FilteredTests {
  NumberedTests tests;
  std::vector<std::pair<TestId, TestDescAndFn>> benches;
  TestId next_id = 0;

  // Append (next_id, record) to benches, then advance next_id.
  void add_bench(model::TestDesc desc, model::TestFn testfn);
  std::size_t total_len() const { return tests.size() + benches.size(); }
};

// The run's lists: filter_tests; then, with a shard, this process's share
// (the other shares count as filtered out); then, without "--bench",
// benchmarks become tests; then every name becomes aligned with its body's
// padding and each record is numbered into tests or benches in order. The filtered-out count
// is the input size minus total_len().
FilteredTests make_filtered_tests(const cli::TestOpts& opts, std::vector<TestDescAndFn> tests);

}  // namespace harness::selection
