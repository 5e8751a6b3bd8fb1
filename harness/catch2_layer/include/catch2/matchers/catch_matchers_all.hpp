// <catch2/matchers/catch_matchers_all.hpp> of Catch2 v3, over the harness: every matcher.
#pragma once

#include "harness/catch2_layer/catch2.hpp"
