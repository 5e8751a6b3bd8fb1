// Execution times, their text forms, and the warn / critical thresholds per
// kind of test (overridable through the environment).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "harness/model/test_desc.hpp"

namespace harness::model {

using Duration = std::chrono::nanoseconds;

// Seconds plus nanoseconds as a double.
double as_secs_f64(Duration duration);

// The time one test took; written "1.500s" (three decimals).
struct TestExecTime {
  Duration value{0};
  std::string to_string() const;
  bool operator==(const TestExecTime&) const = default;
};

// The time a whole run took; written "1.50s" (two decimals).
struct TestSuiteExecTime {
  Duration value{0};
  std::string to_string() const;
};

struct TimeThreshold {
  Duration warn{0};
  Duration critical{0};

  // Reads "WARN_MS,CRITICAL_MS" from the variable; nothing when it is unset
  // or not UTF-8. A malformed value stops the program with a panic.
  static std::optional<TimeThreshold> from_env_var(const char* name);
  bool operator==(const TimeThreshold&) const = default;
};

struct TestTimeOptions {
  bool error_on_excess = false;
  TimeThreshold unit_threshold;
  TimeThreshold integration_threshold;
  TimeThreshold doctest_threshold;

  // Thresholds from the three environment variables, built-in values for
  // those that are unset.
  static TestTimeOptions new_from_env(bool error_on_excess);

  Duration warn_time(const TestDesc& desc) const;
  Duration critical_time(const TestDesc& desc) const;
  bool is_warn(const TestDesc& desc, const TestExecTime& time) const;
  bool is_critical(const TestDesc& desc, const TestExecTime& time) const;
  bool operator==(const TestTimeOptions&) const = default;
};

// Built-in thresholds.
inline constexpr TimeThreshold kUnitThreshold{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
inline constexpr TimeThreshold kIntegrationThreshold{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
inline constexpr TimeThreshold kDoctestThreshold{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
inline constexpr TimeThreshold kUnknownThreshold{std::chrono::seconds(60), std::chrono::seconds(120)};

// How long a test runs before it is reported as long-running.
inline constexpr Duration kLongRunningInterval = std::chrono::seconds(60);

// Now plus the long-running interval, on the monotonic clock.
std::chrono::steady_clock::time_point get_default_test_timeout();

}  // namespace harness::model
