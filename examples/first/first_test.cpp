/*
 * Two minimal harness tests: one checks addition, the other ordering.
 */
#include "harness/harness.hpp"

HARNESS_TEST("math::adds") { HARNESS_CHECK(1 + 1 == 2); }

HARNESS_TEST("math::orders") { HARNESS_CHECK(1 < 2); }
