// Unit tests of datekit. Linked with harness::main, so no main() here.
#include <string>

#include "datekit/date.hpp"
#include "harness/harness.hpp"

using datekit::Date;

HARNESS_TEST("date::leap_years") {
  HARNESS_ASSERT(datekit::is_leap_year(2024));
  HARNESS_ASSERT(datekit::is_leap_year(2000));
  HARNESS_ASSERT(!datekit::is_leap_year(1900));
  HARNESS_ASSERT(!datekit::is_leap_year(2023));
}

HARNESS_TEST("date::days_in_month") {
  HARNESS_ASSERT_EQ(datekit::days_in_month(2024, 2), 29);
  HARNESS_ASSERT_EQ(datekit::days_in_month(2023, 2), 28);
  HARNESS_ASSERT_EQ(datekit::days_in_month(2023, 4), 30);
  HARNESS_ASSERT_EQ(datekit::days_in_month(2023, 13), 0);
}

HARNESS_TEST("iso::parses_a_valid_date") {
  const auto date = datekit::parse_iso("2024-02-29");
  HARNESS_ASSERT(date.has_value());
  HARNESS_ASSERT(*date == (Date{2024, 2, 29}));
}

HARNESS_TEST("iso::rejects_malformed_text") {
  for (const char* text : {"", "2024-2-29", "2023-02-29", "2024-13-01", "2024-00-10", "2024/01/01", "20x4-01-01"}) {
    if (datekit::parse_iso(text)) harness::platform::panic(std::string("accepted ") + text);
  }
}

HARNESS_TEST("iso::round_trips") {
  for (const char* text : {"1970-01-01", "0001-01-01", "1999-12-31", "2400-02-29"}) {
    HARNESS_ASSERT_EQ(datekit::to_iso(*datekit::parse_iso(text)), std::string(text));
  }
}

HARNESS_TEST("epoch::day_counts") {
  HARNESS_ASSERT_EQ(datekit::days_since_epoch(Date{1970, 1, 1}), 0L);
  HARNESS_ASSERT_EQ(datekit::days_since_epoch(Date{2000, 3, 1}), 11017L);
  HARNESS_ASSERT_EQ(datekit::days_since_epoch(Date{1969, 12, 31}), -1L);
}

HARNESS_TEST("epoch::every_day_of_four_centuries_round_trips") {
  for (long day = -146097; day < 146097; ++day) {
    HARNESS_ASSERT_EQ(datekit::days_since_epoch(datekit::from_days_since_epoch(day)), day);
  }
}

HARNESS_TEST("arithmetic::add_days_crosses_months_and_years") {
  HARNESS_ASSERT(datekit::add_days(Date{2023, 12, 31}, 1) == (Date{2024, 1, 1}));
  HARNESS_ASSERT(datekit::add_days(Date{2024, 3, 1}, -1) == (Date{2024, 2, 29}));
}

HARNESS_TEST("arithmetic::weekdays") {
  HARNESS_ASSERT(datekit::weekday(Date{1970, 1, 1}) == datekit::Weekday::Thursday);
  HARNESS_ASSERT(datekit::weekday(Date{2000, 1, 1}) == datekit::Weekday::Saturday);
  HARNESS_ASSERT(datekit::weekday(Date{1969, 12, 29}) == datekit::Weekday::Monday);
}

HARNESS_TEST("calendar::julian_dates", .ignore = true, .ignore_message = "not supported yet") {
  HARNESS_ASSERT(datekit::parse_iso("1582-10-10").has_value());
}
