// <catch2/matchers/catch_matchers_floating_point.hpp> of Catch2 v3, over the harness: WithinAbs, WithinRel, WithinULP.
#pragma once

#include "harness/catch2_layer/catch2.hpp"
