// A Catch2 suite built against the harness (harness::catch2_main): the file
// is Catch2's, only the link line changes (CMakeLists.txt).
#include <catch2/catch.hpp>

#include <string>

#include "datekit/date.hpp"

TEST_CASE("round trips through text", "[date]") {
  const auto date = datekit::parse_iso("2024-02-29");
  REQUIRE(date.has_value());
  CHECK(datekit::to_iso(*date) == "2024-02-29");
}

TEST_CASE("months have their lengths", "[date]") {
  SECTION("February of a leap year") { CHECK(datekit::days_in_month(2024, 2) == 29); }
  SECTION("February of a common year") { CHECK(datekit::days_in_month(2023, 2) == 28); }
}

TEST_CASE("leap years", "[date]") {
  const int year = GENERATE(1996, 2000, 2024);
  INFO("year " << year);
  CHECK(datekit::is_leap_year(year));
}
