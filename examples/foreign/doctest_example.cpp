// A doctest suite as it stands; harness-run runs it (CMakeLists.txt).
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "datekit/date.hpp"

TEST_SUITE("date") {
  TEST_CASE("leap day is valid") { CHECK(datekit::parse_iso("2024-02-29").has_value()); }

  TEST_CASE("no leap day in 2023") { CHECK_FALSE(datekit::parse_iso("2023-02-29").has_value()); }

  TEST_CASE("needs the network" * doctest::skip()) { FAIL("not run: skipped"); }
}
