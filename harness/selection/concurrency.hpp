// The number of tests that may run at once when "--test-threads" is absent.
#pragma once

#include <cstddef>

namespace harness::selection {

// VREK_TEST_THREADS when set (valid UTF-8): a positive decimal integer, one
// leading "+" allowed; anything else panics with "VREK_TEST_THREADS is
// `<value>`, should be a positive integer.". Otherwise the number of
// processors this process may run on, or 1 when that is unknown.
// Always at least 1.
std::size_t get_concurrency();

}  // namespace harness::selection
