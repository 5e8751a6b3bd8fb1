// <catch2/catch_session.hpp> of Catch2 v3, over the harness: Catch::Session
// for a main of your own.
#pragma once

#define HARNESS_C2_CATCH3
#include "harness/catch2_layer/catch2.hpp"
#include "harness/catch2_layer/session.hpp"
