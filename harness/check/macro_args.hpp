// Splitting a macro's arguments at its last comma, for checks whose final
// argument is a type or a text and whose expression may hold commas outside
// parentheses (`make<int, int>()`). Up to 16 arguments as the preprocessor
// counts them.
#pragma once

#include "harness/support/unique_name.hpp"

#define HARNESS_ARG_COUNT_(...) \
  HARNESS_ARG_COUNT_N_(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, )
#define HARNESS_ARG_COUNT_N_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, N, ...) N

// Every argument but the last, commas kept.
#define HARNESS_ALL_BUT_LAST_(...) HARNESS_CAT(HARNESS_INIT_, HARNESS_ARG_COUNT_(__VA_ARGS__))(__VA_ARGS__)
#define HARNESS_INIT_1(a)
#define HARNESS_INIT_2(a, b) a
#define HARNESS_INIT_3(a, ...) a, HARNESS_INIT_2(__VA_ARGS__)
#define HARNESS_INIT_4(a, ...) a, HARNESS_INIT_3(__VA_ARGS__)
#define HARNESS_INIT_5(a, ...) a, HARNESS_INIT_4(__VA_ARGS__)
#define HARNESS_INIT_6(a, ...) a, HARNESS_INIT_5(__VA_ARGS__)
#define HARNESS_INIT_7(a, ...) a, HARNESS_INIT_6(__VA_ARGS__)
#define HARNESS_INIT_8(a, ...) a, HARNESS_INIT_7(__VA_ARGS__)
#define HARNESS_INIT_9(a, ...) a, HARNESS_INIT_8(__VA_ARGS__)
#define HARNESS_INIT_10(a, ...) a, HARNESS_INIT_9(__VA_ARGS__)
#define HARNESS_INIT_11(a, ...) a, HARNESS_INIT_10(__VA_ARGS__)
#define HARNESS_INIT_12(a, ...) a, HARNESS_INIT_11(__VA_ARGS__)
#define HARNESS_INIT_13(a, ...) a, HARNESS_INIT_12(__VA_ARGS__)
#define HARNESS_INIT_14(a, ...) a, HARNESS_INIT_13(__VA_ARGS__)
#define HARNESS_INIT_15(a, ...) a, HARNESS_INIT_14(__VA_ARGS__)
#define HARNESS_INIT_16(a, ...) a, HARNESS_INIT_15(__VA_ARGS__)

// The last argument.
#define HARNESS_LAST_(...) HARNESS_CAT(HARNESS_LAST_, HARNESS_ARG_COUNT_(__VA_ARGS__))(__VA_ARGS__)
#define HARNESS_LAST_1(a) a
#define HARNESS_LAST_2(a, ...) HARNESS_LAST_1(__VA_ARGS__)
#define HARNESS_LAST_3(a, ...) HARNESS_LAST_2(__VA_ARGS__)
#define HARNESS_LAST_4(a, ...) HARNESS_LAST_3(__VA_ARGS__)
#define HARNESS_LAST_5(a, ...) HARNESS_LAST_4(__VA_ARGS__)
#define HARNESS_LAST_6(a, ...) HARNESS_LAST_5(__VA_ARGS__)
#define HARNESS_LAST_7(a, ...) HARNESS_LAST_6(__VA_ARGS__)
#define HARNESS_LAST_8(a, ...) HARNESS_LAST_7(__VA_ARGS__)
#define HARNESS_LAST_9(a, ...) HARNESS_LAST_8(__VA_ARGS__)
#define HARNESS_LAST_10(a, ...) HARNESS_LAST_9(__VA_ARGS__)
#define HARNESS_LAST_11(a, ...) HARNESS_LAST_10(__VA_ARGS__)
#define HARNESS_LAST_12(a, ...) HARNESS_LAST_11(__VA_ARGS__)
#define HARNESS_LAST_13(a, ...) HARNESS_LAST_12(__VA_ARGS__)
#define HARNESS_LAST_14(a, ...) HARNESS_LAST_13(__VA_ARGS__)
#define HARNESS_LAST_15(a, ...) HARNESS_LAST_14(__VA_ARGS__)
#define HARNESS_LAST_16(a, ...) HARNESS_LAST_15(__VA_ARGS__)

// 1 for a single argument, N for more: picks a macro's form by whether
// anything follows its fixed arguments, where __VA_OPT__ is missing (C++17).
#define HARNESS_ONE_OR_MORE_(...) \
  HARNESS_ARG_COUNT_N_(__VA_ARGS__, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, 1, )
