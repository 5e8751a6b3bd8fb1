// A doctest suite built against the harness (harness::doctest_main): the
// file is doctest's, only the link line changes (CMakeLists.txt).
#include <doctest/doctest.h>

#include <string>

#include "datekit/date.hpp"

TEST_SUITE("date") {
  TEST_CASE("round trips through text") {
    const auto date = datekit::parse_iso("2024-02-29");
    REQUIRE(date.has_value());
    CHECK_EQ(datekit::to_iso(*date), "2024-02-29");
  }

  TEST_CASE("months have their lengths") {
    SUBCASE("February of a leap year") { CHECK(datekit::days_in_month(2024, 2) == 29); }
    SUBCASE("February of a common year") { CHECK(datekit::days_in_month(2023, 2) == 28); }
    SUBCASE("April") { CHECK(datekit::days_in_month(2023, 4) == 30); }
  }
}

TEST_CASE("the epoch was a Thursday") {
  CHECK(datekit::weekday(datekit::Date{1970, 1, 1}) == datekit::Weekday::Thursday);
}
