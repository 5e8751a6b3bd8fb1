// <catch2/catch.hpp> of Catch2 v2, over the harness: test files written for
// Catch2 build unchanged against harness::catch2. CATCH_CONFIG_MAIN brings a
// main; CATCH_CONFIG_RUNNER brings Catch::Session for a main of your own.
#pragma once

#include "harness/catch2_layer/catch2.hpp"

#if defined(CATCH_CONFIG_MAIN) || defined(CATCH_CONFIG_RUNNER)
#include "harness/catch2_layer/session.hpp"
#endif

#if defined(CATCH_CONFIG_MAIN)
int main(int argc, char* argv[]) { return Catch::Session().run(argc, argv); }
#endif
