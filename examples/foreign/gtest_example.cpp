// A GoogleTest suite as it stands; harness-run runs it (CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "datekit/date.hpp"

TEST(DateText, LeapDayIsValid) { EXPECT_TRUE(datekit::parse_iso("2024-02-29").has_value()); }

TEST(DateText, NoLeapDayIn2023) { EXPECT_FALSE(datekit::parse_iso("2023-02-29").has_value()); }

TEST(DateText, DISABLED_NeedsTheNetwork) { FAIL() << "not run: disabled"; }
