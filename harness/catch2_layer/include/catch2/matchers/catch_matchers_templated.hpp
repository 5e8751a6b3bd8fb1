// <catch2/matchers/catch_matchers_templated.hpp> of Catch2 v3, over the harness: MatcherGenericBase.
#pragma once

#include "harness/catch2_layer/catch2.hpp"
