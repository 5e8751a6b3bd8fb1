// doctest's header, as the harness's doctest layer provides it: a test file
// written for doctest compiles unchanged and its test cases run in process
// as harness tests. Compiles as C++17 and C++20.
#pragma once

#include "harness/doctest_layer/approx.hpp"
#include "harness/doctest_layer/case_macros.hpp"
#include "harness/doctest_layer/check_short_names.hpp"
#include "harness/doctest_layer/compiler_macros.hpp"
#include "harness/doctest_layer/context.hpp"

#define DOCTEST_VERSION_MAJOR 2
#define DOCTEST_VERSION_MINOR 4
#define DOCTEST_VERSION_PATCH 9

// doctest's implementation brings these into the file that defines it,
// and such files use them unannounced.
#if defined(DOCTEST_CONFIG_IMPLEMENT) || defined(DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN)
#include <cstdlib>
#include <iostream>
#endif

// The file that defines DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN brings main();
// DOCTEST_CONFIG_IMPLEMENT needs nothing more here (a user's main builds a
// doctest::Context).
#if defined(DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN) && !defined(HARNESS_DT_MAIN_DEFINED_)
#define HARNESS_DT_MAIN_DEFINED_
int main(int argc, char** argv) { return doctest::Context(argc, argv).run(); }
#endif
