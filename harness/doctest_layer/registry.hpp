// The layer's registry of test cases, which its command line filters and
// lists. Library-internal: test files never include it.
#pragma once

#include <deque>

#include "harness/doctest_layer/registration.hpp"

namespace harness::doctest_layer {

// The registered test cases, in registration order; a deque, so that the
// cases the harness points at stay where they are.
const std::deque<TestCase>& registered_cases();

}  // namespace harness::doctest_layer
