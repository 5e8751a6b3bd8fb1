// Conversions go through a day count (the civil-from-days algorithm), so
// adding days and weekdays are plain arithmetic.
#include "datekit/date.hpp"

#include <charconv>
#include <cstdio>

namespace datekit {

// Every fourth year, except century years not divisible by 400: 2000 is a leap year, 1900 is not.
bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Rejecting the month before indexing keeps kDays in bounds, and the 0 makes parse_iso reject
  // every day of such a month.
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

namespace {

// The whole view must parse as one decimal int; trailing text fails, so "20x4" is rejected
// although "20" parses.
std::optional<int> digits(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Date> parse_iso(std::string_view text) {
  // The fixed layout is checked first so that every substr below stays within the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = digits(text.substr(0, 4));
  const auto month = digits(text.substr(5, 2));
  const auto day = digits(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  // days_in_month is 0 for a month outside 1..12, so month 0 or 13 fails here with any day.
  if (*day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  return Date{*year, *month, *day};
}

std::string to_iso(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Years start in March, so the leap day falls last and day_of_year needs no leap test; era is the
// 400-year block of 146097 days, floored for negative years. Example: 2000-03-01 gives era 5 and
// day_of_era 0, so 730485 - 719468 = 11017.
long days_since_epoch(const Date& date) {
  const long y = date.month <= 2 ? date.year - 1 : date.year;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long year_of_era = y - era * 400;
  const long month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
  // (153 * m + 2) / 5 counts the days before month m from March: 0 for March, 31 for April, 61 for
  // May.
  const long day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

Date from_days_since_epoch(long days) {
  days += 719468;
  // Floored division, so negative day counts fall in the earlier era.
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long day_of_era = days - era * 146097;
  const long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long month_from_march = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const int month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  // January and February belong to the March-based year before, hence the +1.
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return Date{year, month, day};
}

Date add_days(const Date& date, long days) { return from_days_since_epoch(days_since_epoch(date) + days); }

Weekday weekday(const Date& date) {
  // 1970-01-01 was a Thursday.
  const long offset = (days_since_epoch(date) + 3) % 7;
  // A negative day count leaves a negative remainder, which is moved into 0..6: 1969-12-25 is day
  // -7, giving (-7 + 3) % 7 = -4, then 3, Thursday.
  return static_cast<Weekday>(offset < 0 ? offset + 7 : offset);
}

}  // namespace datekit
