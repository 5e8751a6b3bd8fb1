// Unit tests of datekit. Linked with harness::main, so no main() here.
#include <string>

#include "datekit/date.hpp"
#include "harness/harness.hpp"

using datekit::Date;

HARNESS_TEST("date::leap_years") {
  HARNESS_CHECK(datekit::is_leap_year(2024));
  HARNESS_CHECK(datekit::is_leap_year(2000));
  HARNESS_CHECK_FALSE(datekit::is_leap_year(1900));
  HARNESS_CHECK_FALSE(datekit::is_leap_year(2023));
}

HARNESS_TEST("date::days_in_month") {
  HARNESS_CHECK(datekit::days_in_month(2024, 2) == 29);
  HARNESS_CHECK(datekit::days_in_month(2023, 2) == 28);
  HARNESS_CHECK(datekit::days_in_month(2023, 4) == 30);
  // Month 13 is outside 1..12, for which days_in_month gives 0.
  HARNESS_CHECK(datekit::days_in_month(2023, 13) == 0);
}

HARNESS_TEST("iso::parses_a_valid_date") {
  const auto date = datekit::parse_iso("2024-02-29");
  // has_value is required before the dereference of date below.
  HARNESS_REQUIRE(date.has_value());
  HARNESS_CHECK(*date == (Date{2024, 2, 29}));
}

// Each row is a test of its own: iso::rejects::short_month and so on.
struct Malformed {
  const char* name;
  const char* text;
};
// Each row fails a different check in parse_iso: "" and "2024-2-29" the length, "2024/01/01" the
// dashes, "20x4-01-01" the digits, and month_0, month_13 and not_leap the day range.
const Malformed kMalformed[] = {{"empty", ""},           {"short_month", "2024-2-29"}, {"not_leap", "2023-02-29"},
                                {"month_13", "2024-13-01"}, {"month_0", "2024-00-10"},    {"slashes", "2024/01/01"},
                                {"letter", "20x4-01-01"}};

HARNESS_TEST_CASES("iso::rejects", kMalformed, c) { HARNESS_CHECK_FALSE(datekit::parse_iso(c.text).has_value()); }

HARNESS_TEST("iso::round_trips") {
  // 0001-01-01 exercises the zero padding of to_iso, and 2400-02-29 a leap day in a century
  // divisible by 400.
  for (const char* text : {"1970-01-01", "0001-01-01", "1999-12-31", "2400-02-29"}) {
    HARNESS_CAPTURE(text);
    HARNESS_CHECK(datekit::to_iso(*datekit::parse_iso(text)) == text);
  }
}

HARNESS_TEST("epoch::day_counts") {
  HARNESS_CHECK(datekit::days_since_epoch(Date{1970, 1, 1}) == 0);
  // 11017 is 30 years of 365 days, plus 7 leap days (1972 to 1996), plus the 60 days of January
  // and February 2000.
  HARNESS_CHECK(datekit::days_since_epoch(Date{2000, 3, 1}) == 11017);
  HARNESS_CHECK(datekit::days_since_epoch(Date{1969, 12, 31}) == -1);
}

HARNESS_TEST("epoch::every_day_of_four_centuries_round_trips") {
  // 146097 days is one 400-year era, so the loop spans one era on each side of the epoch and takes
  // the negative branches of both conversions.
  for (long day = -146097; day < 146097; ++day) {
    HARNESS_REQUIRE_EQ(datekit::days_since_epoch(datekit::from_days_since_epoch(day)), day);
  }
}

HARNESS_TEST("arithmetic::add_days_crosses_months_and_years") {
  HARNESS_CHECK(datekit::add_days(Date{2023, 12, 31}, 1) == (Date{2024, 1, 1}));
  HARNESS_CHECK(datekit::add_days(Date{2024, 3, 1}, -1) == (Date{2024, 2, 29}));
}

HARNESS_TEST("arithmetic::weekdays") {
  HARNESS_CHECK(datekit::weekday(Date{1970, 1, 1}) == datekit::Weekday::Thursday);
  HARNESS_CHECK(datekit::weekday(Date{2000, 1, 1}) == datekit::Weekday::Saturday);
  // 1969-12-29 is day -4, which takes weekday's negative remainder path.
  HARNESS_CHECK(datekit::weekday(Date{1969, 12, 29}) == datekit::Weekday::Monday);
}

HARNESS_TEST("calendar::julian_dates", .ignore = true, .ignore_message = "not supported yet") {
  HARNESS_CHECK(datekit::parse_iso("1582-10-10").has_value());
}
