// <catch2/catch_all.hpp> of Catch2 v3, over the harness: everything the layer has.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
