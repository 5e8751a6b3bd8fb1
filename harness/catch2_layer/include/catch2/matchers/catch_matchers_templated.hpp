// <catch2/matchers/catch_matchers_templated.hpp> of Catch2 v3, over the harness: MatcherGenericBase.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
