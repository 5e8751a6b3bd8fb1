// <catch2/catch_all.hpp> of Catch2 v3, over the harness: everything the layer has.
#pragma once

#include "harness/catch2_layer/catch2.hpp"
