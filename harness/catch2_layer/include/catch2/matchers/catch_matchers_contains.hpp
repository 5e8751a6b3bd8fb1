// <catch2/matchers/catch_matchers_contains.hpp> of Catch2 v3, over the harness: Contains of ranges.
#pragma once

#include "harness/catch2_layer/catch2.hpp"
