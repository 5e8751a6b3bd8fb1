// <gtest/gtest_prod.h>: FRIEND_TEST, for production classes that let a test in.
#pragma once

#define FRIEND_TEST(SUITE, NAME) friend class SUITE##_##NAME##_Test
