// The registry's side inside the library: registered records in name order,
// and the registration of a ready-made record.
#pragma once

#include "harness/support/source_place.hpp"
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/entry/registry.hpp"
#include "harness/model/test_fn.hpp"

namespace harness::entry {

// Adds a static record to the registry, which keeps it until the usual main
// takes the records for its run.
class Registration {
 public:
  Registration(std::string_view name, TestAttrs attrs, model::TestFn fn,
               support::SourcePlace where = support::SourcePlace::current());
};

// The registered records in ascending byte order of their names (equal
// names keep registration order); valid until the records are taken.
std::span<const model::TestDescAndFn* const> registered_tests();

// "  <name>: <file>:<line>, <file>:<line>\n" for each name that more than one
// of these records (in name order) carries; empty when every name is unique.
std::string duplicate_names(std::span<const model::TestDescAndFn> sorted);
std::string duplicate_names(std::span<const model::TestDescAndFn* const> sorted);

// Moves the registered records out in that order, leaving the registry
// empty: the usual main runs them without a copy.
std::vector<model::TestDescAndFn> take_registered_tests();

namespace detail {
// Writes "Error: <message>\n" on the thread's standard error when the body
// returned a failure, so the reason shows in its captured output.
model::TestOutcome report_outcome(model::TestOutcome outcome);
}  // namespace detail

}  // namespace harness::entry
