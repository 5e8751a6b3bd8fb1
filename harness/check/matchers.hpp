// Matchers for HARNESS_CHECK_THAT and HARNESS_CHECK_THROWS_MATCHES, all in
// namespace harness::matchers. A plain value where a matcher is expected
// means equals(value).
//
// Your own matcher is any type with `bool match(const T&) const` and
// `std::string describe() const`, and optionally
// `std::string explain(const T&) const` saying why a value failed:
//
//   struct IsEven {
//     bool match(const int& value) const { return value % 2 == 0; }
//     std::string describe() const { return "even"; }
//     std::string explain(const int& value) const { return "remainder " + std::to_string(value % 2); }
//   };
//   HARNESS_CHECK_THAT(count, IsEven{});
//   HARNESS_CHECK_THAT(counts, each(IsEven{}));
#pragma once

#include "harness/check/check_that.hpp"
#include "harness/check/matchers/core.hpp"
#include "harness/check/matchers/numbers.hpp"
#include "harness/check/matchers/ranges.hpp"
#include "harness/check/matchers/strings.hpp"
#include "harness/check/matchers/values.hpp"
