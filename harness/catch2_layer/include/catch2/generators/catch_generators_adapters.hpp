// <catch2/generators/catch_generators_adapters.hpp> of Catch2 v3, over the harness: take, filter, repeat, map, chunk.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
