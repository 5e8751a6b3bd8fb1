// <catch2/matchers/catch_matchers_exception.hpp> of Catch2 v3, over the harness: Message and MessageMatches.
#pragma once

#include "harness/catch2_layer/catch2.hpp"
