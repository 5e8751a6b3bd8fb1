// Everything a test file needs: registration macros, assertions, the
// benchmark driver, and panic().
#pragma once

#include "harness/bench/bencher.hpp"
#include "harness/entry/assert.hpp"
#include "harness/entry/registry.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/thread.hpp"
