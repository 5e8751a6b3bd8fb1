// Names that macros declare: unique per expansion (__COUNTER__), so that any
// number of registrations or notes may share a source line.
#pragma once

#define HARNESS_CAT_(a, b) a##b
#define HARNESS_CAT(a, b) HARNESS_CAT_(a, b)
#define HARNESS_UNIQUE_ID(prefix) HARNESS_CAT(prefix, __COUNTER__)
