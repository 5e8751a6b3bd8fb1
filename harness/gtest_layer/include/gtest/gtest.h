// <gtest/gtest.h> served by the harness: TEST, TEST_F, TEST_P, typed tests,
// the EXPECT_/ASSERT_ assertions, death tests, skips and traces. Each test
// runs as a harness test named Suite::Name. Compiles as C++17 and C++20.
#pragma once

#include "harness/gtest_layer/assertions.hpp"
#include "harness/gtest_layer/death.hpp"
#include "harness/gtest_layer/left_out.hpp"
#include "harness/gtest_layer/param.hpp"
#include "harness/gtest_layer/test.hpp"
#include "harness/gtest_layer/test_info.hpp"
#include "harness/gtest_layer/typed.hpp"
