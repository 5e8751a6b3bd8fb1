/*
 * Routes each foreign-test entry point to the GoogleTest, Catch2 or doctest adapter by switching
 * on the Framework value. Only GoogleTest offers a quick console listing and console-judged
 * batches. Catch2 is the one framework whose listing parse takes two texts and whose listing exit
 * status is not checked.
 */
#include "harness/foreign/foreign.hpp"

#include <sys/wait.h>

#include "harness/foreign/catch2.hpp"
#include "harness/foreign/doctest.hpp"
#include "harness/foreign/gtest.hpp"
#include "harness/platform/self_process.hpp"

namespace harness::foreign {

// Catch2's steps come without `report_path`, so only GoogleTest and doctest get a report file to
// write.
std::vector<ListingStep> listing_steps(Framework framework, const std::string& report_path) {
  switch (framework) {
    case Framework::Gtest: return {gtest::listing_step(report_path)};
    case Framework::Catch2: return catch2::listing_steps();
    case Framework::Doctest: return {doctest::listing_step(report_path)};
  }
  // Reached only for a value outside the enum; no steps are returned.
  return {};
}

std::optional<ListingStep> quick_listing_step(Framework framework) {
  if (framework == Framework::Gtest) return gtest::console_listing_step();
  return std::nullopt;
}

std::optional<std::vector<ForeignTest>> parse_quick_listing(Framework framework, std::string_view out) {
  if (framework == Framework::Gtest) return gtest::parse_console_listing(out);
  return std::nullopt;
}

std::expected<void, std::string> check_listing_status(Framework framework, int wait_status) {
  // A signal-killed child fails for every framework, but Catch2 passes with any exit code. For
  // example, Catch2 exiting 5 is fine, while GoogleTest exiting 1 gives the error.
  const bool ok = WIFEXITED(wait_status) && (framework == Framework::Catch2 || WEXITSTATUS(wait_status) == 0);
  if (ok) return {};
  return std::unexpected("listing the tests failed: the child " + platform::describe_wait_status(wait_status));
}

std::expected<std::vector<ForeignTest>, std::string> parse_listing(Framework framework,
                                                                   const std::vector<std::string>& outputs) {
  // The count is checked before dispatch so the adapters can index `outputs` directly. For
  // example, one text for Catch2 yields "a catch2 listing takes 2 outputs, got 1".
  const std::size_t wanted = framework == Framework::Catch2 ? 2 : 1;
  if (outputs.size() != wanted)
    return std::unexpected("a " + std::string(framework_name(framework)) + " listing takes " + std::to_string(wanted) +
                           " outputs, got " + std::to_string(outputs.size()));
  switch (framework) {
    case Framework::Gtest: return gtest::parse_listing(outputs[0]);
    case Framework::Catch2: return catch2::parse_listing(outputs[0], outputs[1]);
    case Framework::Doctest: return doctest::parse_listing(outputs[0]);
  }
  return std::unexpected("unknown framework");
}

std::expected<std::vector<std::string>, std::string> run_args(Framework framework,
                                                              std::span<const ForeignTest> targets,
                                                              std::span<const ForeignTest> listing,
                                                              const std::string& report_path) {
  switch (framework) {
    case Framework::Gtest: return gtest::run_args(targets, listing, report_path);
    case Framework::Catch2: return catch2::run_args(targets, listing, report_path);
    case Framework::Doctest: return doctest::run_args(targets, listing, report_path);
  }
  return std::unexpected("unknown framework");
}

// Only GoogleTest holds for both this and console_batches().
bool has_exit_mark(Framework framework) { return framework == Framework::Gtest; }

bool console_batches(Framework framework) { return framework == Framework::Gtest; }

Judgement judge(Framework framework, std::span<const ForeignTest> targets, const ChildRun& run) {
  switch (framework) {
    case Framework::Gtest: return gtest::judge(targets, run);
    case Framework::Catch2: return catch2::judge(targets, run);
    case Framework::Doctest: return doctest::judge(targets, run);
  }
  // A value outside the enum gets an empty Judgement, with no results and no run problem.
  return {};
}

}  // namespace harness::foreign
