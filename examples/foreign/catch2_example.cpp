// A Catch2 suite as it stands; harness-run runs it (CMakeLists.txt).
#define CATCH_CONFIG_MAIN
#include <catch2/catch.hpp>

#include "datekit/date.hpp"

TEST_CASE("leap day is valid", "[date]") { CHECK(datekit::parse_iso("2024-02-29").has_value()); }

TEST_CASE("no leap day in 2023", "[date]") { CHECK_FALSE(datekit::parse_iso("2023-02-29").has_value()); }

TEST_CASE("needs the network", "[.][net]") { FAIL("not run: hidden"); }
