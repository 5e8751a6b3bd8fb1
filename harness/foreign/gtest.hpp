// GoogleTest executables: the listing comes from --gtest_list_tests with an
// XML output file, runs select by --gtest_filter and report to an XML file.
// The file is written only when the run ends normally, so after a crash the
// console's per-test markers say how far it got.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/foreign/framework.hpp"
#include "harness/foreign/report.hpp"

namespace harness::foreign::gtest {

ListingStep listing_step(const std::string& report_path);

// The listing GoogleTest prints, without where each test is defined: a
// cheaper child than the XML listing.
ListingStep console_listing_step();

// The tests of the printed listing ("Suite." lines, each followed by its
// "  Test" lines, either with a "  # " parameter comment), or nothing when
// a line is not plainly one of those (names with characters the printed
// form cannot set apart, or a program that prints more) or there is no test.
std::optional<std::vector<ForeignTest>> parse_console_listing(std::string_view out);

// The tests of the XML listing file.
std::expected<std::vector<ForeignTest>, std::string> parse_listing(std::string_view xml);

// GoogleTest's own rule: suite or test name matching DISABLED_* or */DISABLED_*.
bool is_disabled(std::string_view suite, std::string_view test);

// A --gtest_filter pattern matching `full_name` ("Suite.Test"): the filter
// has no escapes, so each of `*?:-` becomes the one-character wildcard `?`.
std::string pattern_for(std::string_view full_name);

// Whether GoogleTest 1.12's --gtest_filter=`filter` selects `full_name`.
bool filter_selects(std::string_view filter, std::string_view full_name);

// A filter selecting exactly `targets` among `listing`: the wildcards that
// stand for reserved characters may match other listed tests, which are
// then excluded by negative patterns. An error when no filter can tell the
// targets from the rest.
std::expected<std::string, std::string> filter_for(std::span<const ForeignTest> targets,
                                                   std::span<const ForeignTest> listing);

// The arguments that run exactly `targets` and write the XML report to
// `report_path` (no report when it is empty).
std::expected<std::vector<std::string>, std::string> run_args(std::span<const ForeignTest> targets,
                                                              std::span<const ForeignTest> listing,
                                                              const std::string& report_path);

// What the XML report file says.
RunReport read_report(std::string_view xml);

// What the console says, for `targets` only: the per-test blocks between
// the `[ RUN      ]` line and the matching end line. A marker for another
// target printed while a test is open is that test's output.
RunReport read_console(std::span<const ForeignTest> targets, std::string_view out);

Judgement judge(std::span<const ForeignTest> targets, const ChildRun& run);

}  // namespace harness::foreign::gtest
