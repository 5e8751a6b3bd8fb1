// The runner's registered tests.
#pragma once

#include <span>

#include "harness/model/test_fn.hpp"

namespace suite {

// The registered tests, in ascending byte order of their names.
std::span<const harness::model::TestDescAndFn* const> tests();

}  // namespace suite
