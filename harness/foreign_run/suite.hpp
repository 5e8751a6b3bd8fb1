// A foreign test executable's tests as harness tests: each runs its test
// in a child process of the executable and judges it by the framework's
// own report.
#pragma once

#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "harness/foreign/framework.hpp"
#include "harness/model/test_fn.hpp"
#include "harness/platform/temp_dir.hpp"

namespace harness::foreign_run {

class Batches;

// Variables a child must not see: they would make it write the harness's
// own report files or run only a shard of what it is asked to run.
extern const std::vector<std::string> kRemovedEnv;

// Everything the tests' bodies read; it must outlive the run.
struct ForeignSuite {
  std::string executable;
  foreign::Framework framework = foreign::Framework::Gtest;
  std::vector<foreign::ForeignTest> tests;
  platform::TempDir reports;
  // Set when tests run several to a child; otherwise each runs alone.
  Batches* batches = nullptr;
  // HARNESS_TEST_TIMEOUT_MS, the time limit of every test (0: none).
  std::uint64_t limit_ms = 0;
};

// The report file a child wrote, if any (and not over 1 GiB); removed once
// read.
std::optional<std::string> take_report(const std::string& path);

// Lists the executable's tests by running it as its framework asks; the
// error says which child failed and how. Without `places` (where each test
// is defined) a cheaper listing may do.
std::expected<std::vector<foreign::ForeignTest>, std::string> list_tests(const std::string& executable,
                                                                         foreign::Framework framework,
                                                                         const platform::TempDir& reports,
                                                                         bool places);

// One harness test per foreign test, in name order (byte order, as the
// harness runs its own): ignored where the framework would not run the test
// by default.
std::vector<model::TestDescAndFn> harness_tests(const ForeignSuite& suite);

}  // namespace harness::foreign_run
