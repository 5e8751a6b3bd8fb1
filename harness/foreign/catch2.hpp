// Catch2 v2 executables: the listing is the plain names-only one (v2 lists
// through no reporter), taken twice: every test, then the hidden ones.
// Runs select by a filter of exact names and report through the XML
// reporter into a file, which Catch2 also completes after a fatal signal.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/foreign/framework.hpp"
#include "harness/foreign/report.hpp"

namespace harness::foreign::catch2 {

// Two steps: all tests, then the hidden ones. Both print to standard
// output, and Catch2 exits with the number of tests listed.
std::vector<ListingStep> listing_steps();

// `all` and `hidden` are the standard outputs of the two steps.
std::expected<std::vector<ForeignTest>, std::string> parse_listing(std::string_view all, std::string_view hidden);

// The filter pattern that names `name` exactly, with the characters the
// filter reserves escaped. nullopt for a name it cannot express (one that
// is empty or only spaces, `~`, `[` and quotes).
std::optional<std::string> pattern_for(std::string_view name);

// Whether the pattern pattern_for(`wanted`) selects `name`: Catch2 compares
// names case-insensitively with surrounding whitespace trimmed, and a `*`
// at either end of a pattern is a wildcard whatever its escaping.
bool pattern_selects(std::string_view wanted, std::string_view name);

// The filter selecting exactly `targets` among `listing`, or why none can.
std::expected<std::string, std::string> filter_for(std::span<const ForeignTest> targets,
                                                 std::span<const ForeignTest> listing);

std::expected<std::vector<std::string>, std::string> run_args(std::span<const ForeignTest> targets,
                                                              std::span<const ForeignTest> listing,
                                                              const std::string& report_path);

// A test name as the XML reporter writes it: trimmed, then escaped as
// xml_writer_form says.
std::string written_name(std::string_view name);

// What the XML reporter's file says, however far it got.
RunReport read_report(std::string_view xml);

Judgement judge(std::span<const ForeignTest> targets, const ChildRun& run);

}  // namespace harness::foreign::catch2
