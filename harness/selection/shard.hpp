// One process's share of a run split across several processes: disjoint
// shares that together hold every selected test.
#pragma once

#include <vector>

#include "harness/cli/options.hpp"
#include "harness/model/test_fn.hpp"

namespace harness::selection {

// Keeps the tests whose rank in byte order of their names is shard.index
// modulo shard.total; the kept ones stay in their given order. The share
// depends only on the set of names, so every process of the run agrees on
// it whatever order the suite registered its tests in. Equal names are
// ranked by their position.
std::vector<model::TestDescAndFn> shard_tests(const cli::Shard& shard, std::vector<model::TestDescAndFn> tests);

}  // namespace harness::selection
