// <catch2/matchers/catch_matchers_quantifiers.hpp> of Catch2 v3, over the harness: AllMatch, AnyMatch, NoneMatch.
#pragma once

#include "harness/catch2_layer/catch2.hpp"
