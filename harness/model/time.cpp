/*
 * Turns durations into seconds and text, and decides when a test's time counts as a warning or as
 * critical. new_from_env reads one threshold pair per kind of test through from_env_var and falls
 * back to the built-in pairs. warn_time and critical_time pick the pair for a test's kind, and
 * is_warn and is_critical compare a measured time against it.
 */
#include "harness/model/time.hpp"

#include "harness/platform/env.hpp"
#include "harness/platform/panic.hpp"
#include "harness/support/numbers.hpp"

namespace harness::model {

double as_secs_f64(Duration duration) {
  const auto count = duration.count();
  // Whole seconds and the nanosecond remainder are converted apart, so the integer part loses no
  // precision: 1'500'000'000 ns gives 1 + 0.5 = 1.5.
  return static_cast<double>(count / 1'000'000'000) + static_cast<double>(count % 1'000'000'000) / 1e9;
}

std::string TestExecTime::to_string() const { return support::format_fixed(as_secs_f64(value), 3) + "s"; }

std::string TestSuiteExecTime::to_string() const { return support::format_fixed(as_secs_f64(value), 2) + "s"; }

std::optional<TimeThreshold> TimeThreshold::from_env_var(const char* name) {
  const auto value = platform::env_var(name);
  if (!value) return std::nullopt;
  // Only the first comma splits; everything after it is read as the critical number.
  const auto comma = value->find(',');
  if (comma == std::string::npos)
    platform::panic(std::string("Duration variable ") + name +
                    " expected to have 2 numbers separated by comma, but got " + *value);
  const auto read_ms = [&](std::string_view part) {
    const auto ms = support::parse_u64(part);
    if (!ms)
      platform::panic(std::string("Duration value in variable ") + name + " is expected to be a number, but got " +
                      std::string(part));
    return *ms;
  };
  const std::string_view text(*value);
  const std::uint64_t warn = read_ms(text.substr(0, comma));
  const std::uint64_t critical = read_ms(text.substr(comma + 1));
  // Equal values pass, e.g. "100,100", while "200,100" stops the program.
  if (warn > critical) platform::panic("Test execution warn time should be less or equal to the critical time");
  // Milliseconds up to 2^64 - 1 exceed a nanosecond count; saturate.
  const auto to_duration = [](std::uint64_t ms) {
    // The check comes before the multiplication, so the signed nanosecond count cannot overflow.
    constexpr std::uint64_t max_ms = static_cast<std::uint64_t>(Duration::max().count()) / 1'000'000;
    return ms > max_ms ? Duration::max() : Duration(static_cast<Duration::rep>(ms) * 1'000'000);
  };
  return TimeThreshold{to_duration(warn), to_duration(critical)};
}

TestTimeOptions TestTimeOptions::new_from_env(bool error_on_excess) {
  TestTimeOptions options;
  options.error_on_excess = error_on_excess;
  // An unset or non-UTF-8 variable falls back to the built-in pair; a malformed one panics
  // instead.
  options.unit_threshold = TimeThreshold::from_env_var("VREK_TEST_TIME_UNIT").value_or(kUnitThreshold);
  options.integration_threshold =
      TimeThreshold::from_env_var("VREK_TEST_TIME_INTEGRATION").value_or(kIntegrationThreshold);
  options.doctest_threshold = TimeThreshold::from_env_var("VREK_TEST_TIME_DOCTEST").value_or(kDoctestThreshold);
  return options;
}

namespace {

const TimeThreshold& threshold_for(const TestTimeOptions& options, TestKind kind) {
  switch (kind) {
    case TestKind::Unit: return options.unit_threshold;
    case TestKind::Integration: return options.integration_threshold;
    case TestKind::Doc: return options.doctest_threshold;
    case TestKind::Unknown: break;
  }
  // TestKind::Unknown, and any value outside the cases, gets the 60 s / 120 s pair.
  return kUnknownThreshold;
}

}  // namespace

Duration TestTimeOptions::warn_time(const TestDesc& desc) const { return threshold_for(*this, desc.test_type).warn; }

Duration TestTimeOptions::critical_time(const TestDesc& desc) const {
  return threshold_for(*this, desc.test_type).critical;
}

bool TestTimeOptions::is_warn(const TestDesc& desc, const TestExecTime& time) const {
  // Reaching the bound counts: with built-in values a unit test of exactly 50 ms warns, and one of
  // 100 ms is critical.
  return time.value >= warn_time(desc);
}

bool TestTimeOptions::is_critical(const TestDesc& desc, const TestExecTime& time) const {
  return time.value >= critical_time(desc);
}

std::chrono::steady_clock::time_point get_default_test_timeout() {
  return std::chrono::steady_clock::now() + kLongRunningInterval;
}

}  // namespace harness::model
