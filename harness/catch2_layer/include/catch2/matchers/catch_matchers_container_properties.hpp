// <catch2/matchers/catch_matchers_container_properties.hpp> of Catch2 v3, over the harness: IsEmpty and SizeIs.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
