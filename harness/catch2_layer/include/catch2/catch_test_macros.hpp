// <catch2/catch_test_macros.hpp> of Catch2 v3, over the harness: TEST_CASE, SECTION and the assertions.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
