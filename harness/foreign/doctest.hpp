// doctest executables: the XML reporter both lists (with skip-decorated
// tests marked) and reports runs, into a file. Runs select by name, test
// suite and source file filters; doctest completes the report after a
// fatal signal.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/foreign/framework.hpp"
#include "harness/foreign/report.hpp"

namespace harness::foreign::doctest {

ListingStep listing_step(const std::string& report_path);

std::expected<std::vector<ForeignTest>, std::string> parse_listing(std::string_view xml);

// One filter value matching `text`: `\` and `,` escaped, and the
// wildcards `*` and `?`, which have no escape, turned into `?`.
std::string pattern_for(std::string_view text);

// A filter option's value split as doctest splits it (at unescaped commas).
std::vector<std::string> split_filter(std::string_view value);

// The filters a run passes; empty ones are not passed.
struct Filters {
  std::vector<std::string> test_case;  // patterns, not yet escaped for the command line
  std::vector<std::string> test_case_exclude;
  std::vector<std::string> test_suite;
  std::vector<std::string> test_suite_exclude;
  std::vector<std::string> source_file_exclude;
};

// Whether doctest (case-sensitive filters) runs `test` under `filters`.
bool filters_select(const Filters& filters, const ForeignTest& test);

// Filters selecting exactly `targets` among `listing`, or why none can
// (tests alike in name, suite and file differ only by line).
std::expected<Filters, std::string> filters_for(std::span<const ForeignTest> targets,
                                                std::span<const ForeignTest> listing);

std::expected<std::vector<std::string>, std::string> run_args(std::span<const ForeignTest> targets,
                                                              std::span<const ForeignTest> listing,
                                                              const std::string& report_path);

RunReport read_report(std::string_view xml);

Judgement judge(std::span<const ForeignTest> targets, const ChildRun& run);

}  // namespace harness::foreign::doctest
