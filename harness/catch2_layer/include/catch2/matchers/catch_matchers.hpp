// <catch2/matchers/catch_matchers.hpp> of Catch2 v3, over the harness: the matchers' bases and CHECK_THAT.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
