// <catch2/catch_template_test_macros.hpp> of Catch2 v3, over the harness: TEMPLATE_TEST_CASE and its kin.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
