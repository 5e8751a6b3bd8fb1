// A GoogleTest suite built against the harness (harness::gtest_main): the
// file is GoogleTest's, only the link line changes (CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "datekit/date.hpp"

TEST(DateText, RoundTrips) {
  const auto date = datekit::parse_iso("2024-02-29");
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(datekit::to_iso(*date), "2024-02-29");
}

class Epoch : public testing::Test {
 protected:
  // SetUp runs before each TEST_F body, so every Epoch test starts from 1970-01-01.
  void SetUp() override { epoch_ = datekit::Date{1970, 1, 1}; }
  datekit::Date epoch_;
};

TEST_F(Epoch, IsDayZero) { EXPECT_EQ(datekit::days_since_epoch(epoch_), 0); }

TEST_F(Epoch, WasAThursday) { EXPECT_EQ(datekit::weekday(epoch_), datekit::Weekday::Thursday); }

class LeapYears : public testing::TestWithParam<int> {};

// This runs once per year listed in INSTANTIATE_TEST_SUITE_P below, and the streamed text is added
// to a failure's message.
TEST_P(LeapYears, HaveA29thOfFebruary) {
  EXPECT_EQ(datekit::days_in_month(GetParam(), 2), 29) << GetParam() << " is a leap year";
}

INSTANTIATE_TEST_SUITE_P(Known, LeapYears, testing::Values(1996, 2000, 2024));

// The DISABLED_ prefix keeps GoogleTest from running this test unless disabled tests are asked
// for.
TEST(DateText, DISABLED_NeedsTheNetwork) { FAIL() << "not run: disabled"; }
