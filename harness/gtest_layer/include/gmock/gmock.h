// <gmock/gmock.h> served by the harness: EXPECT_THAT and ASSERT_THAT with
// the common matchers. Mocking itself (MOCK_METHOD, EXPECT_CALL, ON_CALL)
// stops compilation: run such a suite's GoogleTest build with harness-run.
#pragma once

#include <gtest/gtest.h>

#include "harness/gtest_layer/matchers.hpp"
