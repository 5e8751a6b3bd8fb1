// Execution times: their text forms, the thresholds per kind of test, and
// reading the thresholds from the environment.
#include "harness/model/time.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "harness/platform/panic.hpp"

namespace harness::model {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// Rounding, not truncation: values just under a boundary round up and may
// carry into the whole seconds.
TEST(TimeText, ExecTimeHasThreeDecimalsAndSuiteTimeTwo) {
  struct Case {
    nanoseconds time;
    const char* exec;
    const char* suite;
  };
  const Case cases[] = {
      {nanoseconds(0), "0.000s", "0.00s"},
      {milliseconds(1500), "1.500s", "1.50s"},
      {milliseconds(13), "0.013s", "0.01s"},
      {nanoseconds(499'999), "0.000s", "0.00s"},
      {nanoseconds(500'001), "0.001s", "0.00s"},
      {nanoseconds(1'999'600'000), "2.000s", "2.00s"},
      {nanoseconds(4'994'999'999), "4.995s", "4.99s"},
      {nanoseconds(59'999'000'000), "59.999s", "60.00s"},
      {seconds(3600) + milliseconds(7), "3600.007s", "3600.01s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time.count());
    EXPECT_EQ(TestExecTime{c.time}.to_string(), c.exec);
    EXPECT_EQ(TestSuiteExecTime{c.time}.to_string(), c.suite);
  }
}

TEST(TimeText, SecondsAsDoubleKeepNanosecondsOfLongDurations) {
  EXPECT_DOUBLE_EQ(as_secs_f64(seconds(5) + nanoseconds(250'000'000)), 5.25);
  // Whole seconds and the fraction are converted apart, so a large count
  // keeps its fraction.
  EXPECT_EQ(as_secs_f64(seconds(1'000'000'000) + nanoseconds(500'000'000)), 1'000'000'000.5);
}

TestDesc desc_of(TestKind kind) {
  TestDesc desc;
  desc.test_type = kind;
  return desc;
}

// Both limits count as reached at exactly their value.
TEST(Thresholds, WarnAndCriticalAreInclusiveBoundaries) {
  const TestTimeOptions options{false, kUnitThreshold, kIntegrationThreshold, kDoctestThreshold};
  const TestDesc unit = desc_of(TestKind::Unit);
  struct Case {
    nanoseconds time;
    bool warn;
    bool critical;
  };
  const Case cases[] = {
      {milliseconds(50) - nanoseconds(1), false, false},
      {milliseconds(50), true, false},
      {nanoseconds(99'999'000), true, false},
      {milliseconds(100), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time.count());
    EXPECT_EQ(options.is_warn(unit, TestExecTime{c.time}), c.warn);
    EXPECT_EQ(options.is_critical(unit, TestExecTime{c.time}), c.critical);
  }
}

TEST(Thresholds, DefaultTimeoutIsSixtySecondsAhead) {
  const auto before = std::chrono::steady_clock::now();
  const auto deadline = get_default_test_timeout();
  const auto after = std::chrono::steady_clock::now();
  EXPECT_GE(deadline, before + seconds(60));
  EXPECT_LE(deadline, after + seconds(60));
}

// Sets environment variables for one test and restores them afterwards;
// silences the panic hook so expected panics print nothing.
class TimeEnvTest : public ::testing::Test {
 protected:
  static constexpr const char* kVars[] = {"VREK_TEST_TIME_UNIT", "VREK_TEST_TIME_INTEGRATION",
                                          "VREK_TEST_TIME_DOCTEST"};

  void SetUp() override {
    for (const char* name : kVars) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    platform::set_hook([](const platform::PanicInfo&) {});
  }
  void TearDown() override {
    (void)platform::take_hook();
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        setenv(kVars[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kVars[i]);
    }
  }

  // The panic message of reading `value` from the unit variable, or
  // nothing when it did not panic.
  static std::optional<std::string> panic_of(const char* value) {
    setenv("VREK_TEST_TIME_UNIT", value, 1);
    try {
      (void)TimeThreshold::from_env_var("VREK_TEST_TIME_UNIT");
    } catch (const platform::Panic& panic) {
      return panic.message();
    }
    return std::nullopt;
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

// Each value is milliseconds; the conversion splits them into seconds and
// nanoseconds, so values above 1000 show whether the split is right.
TEST_F(TimeEnvTest, AcceptedValuesAreMillisecondPairs) {
  struct Case {
    const char* value;
    TimeThreshold expected;
  };
  const Case cases[] = {
      {"500,2000", {milliseconds(500), milliseconds(2000)}},
      {"100,100", {milliseconds(100), milliseconds(100)}},
      {"+5,+10", {milliseconds(5), milliseconds(10)}},
      {"0,0", {nanoseconds(0), nanoseconds(0)}},
      {"1500,2001", {milliseconds(1500), milliseconds(2001)}},
      {"007,08", {milliseconds(7), milliseconds(8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("VREK_TEST_TIME_UNIT", c.value, 1);
    EXPECT_EQ(TimeThreshold::from_env_var("VREK_TEST_TIME_UNIT"), c.expected);
  }
}

TEST_F(TimeEnvTest, AbsentOrNonUtf8ValueGivesNothing) {
  EXPECT_EQ(TimeThreshold::from_env_var("VREK_TEST_TIME_UNIT"), std::nullopt);
  // Invalid UTF-8 counts as absent, even though the rest would not parse.
  setenv("VREK_TEST_TIME_UNIT", "\xff", 1);
  EXPECT_EQ(TimeThreshold::from_env_var("VREK_TEST_TIME_UNIT"), std::nullopt);
}

TEST_F(TimeEnvTest, MalformedValuesStopWithTheirMessage) {
  const std::string no_comma =
      "Duration variable VREK_TEST_TIME_UNIT expected to have 2 numbers separated by comma, but got ";
  const std::string not_number = "Duration value in variable VREK_TEST_TIME_UNIT is expected to be a number, but got ";
  struct Case {
    const char* value;
    std::string message;
  };
  const Case cases[] = {
      {"500", no_comma + "500"},
      {"", no_comma},
      // White space is not trimmed; the failing part is shown as it is.
      {"500, 2000", not_number + " 2000"},
      {"x,1", not_number + "x"},
      // The first part is read first, and only the first comma splits.
      {"a,b", not_number + "a"},
      {"1,2,3", not_number + "2,3"},
      {",5", not_number},
      {"5,", not_number},
      {"-1,5", not_number + "-1"},
      {"1,18446744073709551616", not_number + "18446744073709551616"},
      // Only checked once both parts are numbers.
      {"2000,500", "Test execution warn time should be less or equal to the critical time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(panic_of(c.value), c.message);
  }
}

TEST_F(TimeEnvTest, NewFromEnvUsesBuiltInsForUnsetVariables) {
  const TestTimeOptions options = TestTimeOptions::new_from_env(true);
  EXPECT_TRUE(options.error_on_excess);
  EXPECT_EQ(options.unit_threshold, (TimeThreshold{milliseconds(50), milliseconds(100)}));
  EXPECT_EQ(options.integration_threshold, (TimeThreshold{milliseconds(500), milliseconds(1000)}));
  EXPECT_EQ(options.doctest_threshold, (TimeThreshold{milliseconds(500), milliseconds(1000)}));
  EXPECT_FALSE(TestTimeOptions::new_from_env(false).error_on_excess);
}

TEST_F(TimeEnvTest, EachVariableOverridesOnlyItsOwnKind) {
  setenv("VREK_TEST_TIME_INTEGRATION", "1,2", 1);
  TestTimeOptions options = TestTimeOptions::new_from_env(false);
  EXPECT_EQ(options.unit_threshold, kUnitThreshold);
  EXPECT_EQ(options.integration_threshold, (TimeThreshold{milliseconds(1), milliseconds(2)}));
  EXPECT_EQ(options.doctest_threshold, kDoctestThreshold);

  setenv("VREK_TEST_TIME_UNIT", "3,4", 1);
  setenv("VREK_TEST_TIME_DOCTEST", "5,6", 1);
  options = TestTimeOptions::new_from_env(false);
  EXPECT_EQ(options.critical_time(desc_of(TestKind::Unit)), milliseconds(4));
  EXPECT_EQ(options.warn_time(desc_of(TestKind::Integration)), milliseconds(1));
  EXPECT_EQ(options.critical_time(desc_of(TestKind::Doc)), milliseconds(6));
}

TEST_F(TimeEnvTest, UnknownKindIgnoresEveryVariable) {
  for (const char* name : kVars) setenv(name, "1,2", 1);
  const TestTimeOptions options = TestTimeOptions::new_from_env(true);
  const TestDesc unknown = desc_of(TestKind::Unknown);
  EXPECT_EQ(options.warn_time(unknown), seconds(60));
  EXPECT_EQ(options.critical_time(unknown), seconds(120));
  EXPECT_FALSE(options.is_critical(unknown, TestExecTime{seconds(119)}));
}

TEST_F(TimeEnvTest, VariablesAreReadInUnitIntegrationDoctestOrder) {
  // The first malformed one stops the reading.
  setenv("VREK_TEST_TIME_DOCTEST", "bad", 1);
  setenv("VREK_TEST_TIME_INTEGRATION", "bad", 1);
  try {
    (void)TestTimeOptions::new_from_env(false);
    ADD_FAILURE() << "no panic";
  } catch (const platform::Panic& panic) {
    EXPECT_EQ(panic.message(),
              "Duration variable VREK_TEST_TIME_INTEGRATION expected to have 2 numbers separated by comma, but got bad");
  }
}

}  // namespace
}  // namespace harness::model
