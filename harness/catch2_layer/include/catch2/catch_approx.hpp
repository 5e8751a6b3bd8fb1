// <catch2/catch_approx.hpp> of Catch2 v3, over the harness: Catch::Approx.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
