// The entry points for running another framework's test executable, each
// dispatching to that framework's adapter. What the caller does:
//   1. run each listing_steps() child, check its status with
//      check_listing_status(), and give parse_listing() one text per step
//      (the report file's content where the step says so, else stdout);
//   2. for one test or a batch, run the executable with run_args() (its
//      report file must not exist beforehand: a stale one would be read);
//   3. give judge() how the child ended, its output and the report file.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "harness/foreign/framework.hpp"

namespace harness::foreign {

// The children that list an executable's tests; `report_path` is a file
// the child may write (a fresh one for each step).
std::vector<ListingStep> listing_steps(Framework framework, const std::string& report_path);

// A cheaper listing without where each test is defined, for a framework
// that has one: its child's standard output goes to parse_quick_listing(),
// which gives nothing when it cannot read it for sure, and then
// listing_steps() list the tests.
std::optional<ListingStep> quick_listing_step(Framework framework);
std::optional<std::vector<ForeignTest>> parse_quick_listing(Framework framework, std::string_view out);

// Whether a listing child ended as it should: status 0, except Catch2,
// which exits with the number of tests listed.
std::expected<void, std::string> check_listing_status(Framework framework, int wait_status);

// The tests, in the order the framework runs them, from one text per step.
std::expected<std::vector<ForeignTest>, std::string> parse_listing(Framework framework,
                                                                   const std::vector<std::string>& outputs);

// The arguments that run exactly `targets` (one test or a batch), ignored
// ones included, reporting to `report_path` (none when it is empty, for a
// framework where console_batches() holds). `listing` is the whole
// listing: the selection is checked against it, and an error says when the
// framework's filters cannot pick the targets out of it.
std::expected<std::vector<std::string>, std::string> run_args(Framework framework,
                                                              std::span<const ForeignTest> targets,
                                                              std::span<const ForeignTest> listing,
                                                              const std::string& report_path);

// Whether the framework creates the file TEST_PREMATURE_EXIT_FILE names
// when its run starts and removes it when the run reaches its end: a file
// left behind by a child that exited says a test ended the process, and
// that what the console says after it may be the test's own printing.
bool has_exit_mark(Framework framework);

// Whether a batch may run without a report file, judged from its console,
// its status and the exit mark: GoogleTest's report writer costs a child
// more than a batch of small tests does.
bool console_batches(Framework framework);

// One result per target, from how the run ended and what it left.
Judgement judge(Framework framework, std::span<const ForeignTest> targets, const ChildRun& run);

}  // namespace harness::foreign
