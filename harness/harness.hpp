// Everything a test file needs: registration macros, checks and assertions,
// matchers, value printing, sections, the benchmark driver and panic().
// Compiles as C++17 and C++20, warning-free under -Wall -Wextra -Wpedantic
// -Wshadow -Wconversion -Wsign-conversion, and kept light: tests that start
// threads include harness/platform/start_thread.hpp, which brings <thread>.
#pragma once

#include "harness/bench/bencher.hpp"
#include "harness/check/approx.hpp"
#include "harness/check/checks.hpp"
#include "harness/check/context.hpp"
#include "harness/check/death.hpp"
#include "harness/check/matchers.hpp"
#include "harness/check/printer.hpp"
#include "harness/check/section.hpp"
#include "harness/check/skip.hpp"
#include "harness/entry/assert.hpp"
#include "harness/entry/outcome.hpp"
#include "harness/entry/registry.hpp"
#include "harness/platform/panic_call.hpp"
