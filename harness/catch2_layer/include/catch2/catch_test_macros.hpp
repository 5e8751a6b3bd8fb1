// <catch2/catch_test_macros.hpp> of Catch2 v3, over the harness: TEST_CASE, SECTION and the assertions.
#pragma once

#include "harness/catch2_layer/catch2.hpp"
