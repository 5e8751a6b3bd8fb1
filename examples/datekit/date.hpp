// datekit: calendar dates of the proleptic Gregorian calendar, the small
// library whose tests the examples show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace datekit {

struct Date {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..days_in_month(year, month)

  bool operator==(const Date&) const = default;
  auto operator<=>(const Date&) const = default;
};

enum class Weekday { Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };

bool is_leap_year(int year);
// 28..31; 0 for a month outside 1..12.
int days_in_month(int year, int month);

// "YYYY-MM-DD" with a valid day; nothing for anything else.
std::optional<Date> parse_iso(std::string_view text);
// "YYYY-MM-DD", the year zero-padded to four digits.
std::string to_iso(const Date& date);

// Days since 1970-01-01 (negative before it), and back.
long days_since_epoch(const Date& date);
Date from_days_since_epoch(long days);

Date add_days(const Date& date, long days);
Weekday weekday(const Date& date);

}  // namespace datekit
