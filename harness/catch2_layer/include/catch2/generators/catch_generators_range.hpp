// <catch2/generators/catch_generators_range.hpp> of Catch2 v3, over the harness: range and from_range.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
