// A suite that fails on purpose, to show what failures look like on the
// console, in the JUnit report and in CTest. Labelled so that CI leaves it
// out of its verdict (ctest -LE failing-on-purpose).
#include <stdexcept>

#include "datekit/date.hpp"
#include "harness/harness.hpp"

HARNESS_TEST("failing::wrong_expectation") {
  HARNESS_CHECK(datekit::days_in_month(2023, 2) == 29);
}

HARNESS_TEST("failing::throws") { throw std::runtime_error("the calendar service is down"); }

HARNESS_TEST_OUTCOME("failing::returns_an_error") {
  if (!datekit::parse_iso("2023-02-29")) return harness::entry::fail("2023 is not a leap year");
  return {};
}

HARNESS_TEST("failing::passes_anyway") { HARNESS_CHECK(datekit::is_leap_year(2024)); }
