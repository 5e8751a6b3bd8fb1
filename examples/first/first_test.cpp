#include "harness/harness.hpp"

HARNESS_TEST("math::adds") { HARNESS_ASSERT_EQ(1 + 1, 2); }

HARNESS_TEST("math::orders") { HARNESS_ASSERT_LT(1, 2); }
