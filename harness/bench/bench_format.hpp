// The one-line result text of a measured benchmark and its number format.
#pragma once

#include <cstdint>
#include <string>

#include "harness/bench/stats.hpp"

namespace harness::bench {

// n rounded to two decimals, its integer part in groups of three digits
// separated by sep: fmt_thousands_sep(1234567.891, ',') == "1,234,567.89",
// fmt_thousands_sep(999.999, ',') == "1,000.00". A not-a-number is "NaN",
// infinities "inf" and "-inf".
std::string fmt_thousands_sep(double n, char sep);

// "{median:>14} ns/iter (+/- {max - min})" with both numbers in
// fmt_thousands_sep form, followed by " = {mb_s} MB/s" when mb_s is not 0.
std::string fmt_bench_samples(const Summary& summary, std::uint64_t mb_s);

// A double as an unsigned integer, saturating: negative and not-a-number
// give 0, values from 2^64 up the maximum.
std::uint64_t saturating_u64(double n);

}  // namespace harness::bench
