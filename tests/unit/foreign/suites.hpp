// Runs the foreign fixture suites for the adapters' tests: each child gets
// its arguments, /dev/null for input, and files for its output and report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harness/foreign/framework.hpp"

namespace foreign_test {

struct Finished {
  int wait_status = 0;
  std::string out;
  std::string err;
  std::optional<std::string> report;  // nullopt when the child wrote none
};

// Runs `executable` with `args`; `report_path` is removed first and read after.
Finished run(const std::string& executable, const std::vector<std::string>& args, const std::string& report_path);

// A fresh path in this process's scratch directory.
std::string scratch_path(const std::string& stem);

// The fixture suite of `framework`.
std::string suite_path(harness::foreign::Framework framework);

// The fixture suite's listing, through listing_steps and parse_listing
// (taken once per framework and kept).
const std::vector<harness::foreign::ForeignTest>& listing(harness::foreign::Framework framework);

// The listed test with this harness name; fails the calling test when
// there is none.
const harness::foreign::ForeignTest& find(harness::foreign::Framework framework, const std::string& name);

// Runs `targets` of the framework's fixture as one child and judges it.
struct Ran {
  Finished child;
  harness::foreign::Judgement judgement;
};
Ran run_tests(harness::foreign::Framework framework, const std::vector<harness::foreign::ForeignTest>& targets);

}  // namespace foreign_test
