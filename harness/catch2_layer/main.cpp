// harness::catch2_main: the main of a Catch2 suite whose files bring none,
// running Catch2's command line through Catch::Session.
#define CATCH_CONFIG_MAIN
#include <catch2/catch.hpp>
