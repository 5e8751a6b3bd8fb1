// <catch2/generators/catch_generators.hpp> of Catch2 v3, over the harness: GENERATE and the basic generators.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
