// <catch2/matchers/catch_matchers_container_properties.hpp> of Catch2 v3, over the harness: IsEmpty and SizeIs.
#pragma once

#include "harness/catch2_layer/catch2.hpp"
