/*
 * Lists a foreign test executable's tests by running it in child processes, then wraps each listed
 * test as a harness test whose body gets that test's run and replays it. list_tests first tries
 * the framework's quick listing when source places are not needed, and otherwise runs the
 * framework's listing steps and hands all their outputs to the parser together. harness_tests
 * gives each test an Entry in a program-wide deque, and run_one reads the ForeignSuite through
 * that Entry, so the suite must stay alive while the bodies can run. take_report reads a child's
 * report file and deletes it.
 */
#include "harness/foreign_run/suite.hpp"

#include <algorithm>
#include <expected>
#include <thread>
#include <utility>

#include "harness/foreign/foreign.hpp"
#include "harness/foreign_run/batches.hpp"
#include "harness/formatters/output_formatter.hpp"
#include "harness/platform/capture.hpp"
#include "harness/platform/file.hpp"
#include "harness/platform/process.hpp"
#include "harness/platform/test_thread.hpp"

namespace harness::foreign_run {

const std::vector<std::string> kRemovedEnv{
    "XML_OUTPUT_FILE",   "TEST_PREMATURE_EXIT_FILE", "TEST_TOTAL_SHARDS",       "TEST_SHARD_INDEX",
    "TEST_SHARD_STATUS_FILE", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE",
    "GTEST_OUTPUT",
};

std::optional<std::string> take_report(const std::string& path) {
  // A larger report is not read: its tests fail, or run again alone.
  constexpr std::size_t kMaxReport = std::size_t{1} << 30;
  // A missing file, or one that cannot be opened, gives nullopt and deletes nothing.
  auto file = platform::File::open_read(path);
  if (!file) return std::nullopt;
  auto text = file->read_to_end(kMaxReport);
  (void)platform::remove_file(path);
  if (!text) return std::nullopt;
  return std::move(*text);
}

namespace {

// One test's place in its suite: the context its body is called with.
struct Entry {
  const ForeignSuite* suite;
  std::size_t index;
};

model::TestOutcome run_one(const void* context) {
  const auto& entry = *static_cast<const Entry*>(context);
  const ForeignSuite& suite = *entry.suite;
  // With batches, the result comes from the batch that holds this index; without them, the test
  // runs in a child of its own.
  TestRun run = suite.batches != nullptr ? suite.batches->take(entry.index) : run_alone(suite, entry.index);
  // Shown as a test run in a child process shows: standard output, then a
  // delimiter and standard error.
  formatters::write_stderr_delimiter(run.out, model::TestName::static_name(suite.tests[entry.index].name));
  run.out += run.err;
  (void)platform::write_stdout(run.out);
  switch (run.result.verdict) {
    case foreign::Verdict::Passed:
      return {};
    case foreign::Verdict::Skipped:
      platform::note_skip(std::move(run.result.message));
      return {};
    case foreign::Verdict::Failed:
    // A test the framework reports as not run counts as a failure, just like an explicit failure.
    case foreign::Verdict::NotRun:
      break;
  }
  // Reported as the harness reports its own tests that run out of time.
  if (run.timed_out) platform::note_failure_message(run.result.message);
  return std::unexpected(std::move(run.result.message));
}

}  // namespace

std::expected<std::vector<foreign::ForeignTest>, std::string> list_tests(const std::string& executable,
                                                                         foreign::Framework framework,
                                                                         const platform::TempDir& reports,
                                                                         bool places) {
  // If the quick child cannot start, exits with a bad status, or yields nothing parseable, control
  // falls through to the full listing steps below instead of failing.
  if (const auto quick = foreign::quick_listing_step(framework); quick && !places) {
    const platform::ChildCommand command{executable, quick->args, {}, kRemovedEnv, true, std::nullopt};
    if (auto child = platform::run_child(command); child && foreign::check_listing_status(framework, child->wait_status))
      if (auto tests = foreign::parse_quick_listing(framework, child->out)) return std::move(*tests);
  }
  // Every step that writes a report file uses this one path, which is why such steps must not run
  // at the same time.
  const std::string listing = reports.new_path();
  const std::vector<foreign::ListingStep> steps = foreign::listing_steps(framework, listing);
  // What one step printed or wrote, or why it gave nothing.
  const auto run_step = [&](const foreign::ListingStep& step) -> std::expected<std::string, std::string> {
    platform::ChildCommand command{executable, step.args, {}, kRemovedEnv, true, std::nullopt};
    auto child = platform::run_child(command);
    if (!child) return std::unexpected("could not run `" + executable + "`: " + child.error().display());
    // The report is taken before the status is checked, so the file is deleted even when the step
    // fails.
    auto report = step.reads_report_file ? take_report(listing) : std::nullopt;
    if (auto status = foreign::check_listing_status(framework, child->wait_status); !status) {
      return std::unexpected("listing the tests of `" + executable + "` failed: " + status.error() +
                             (child->err.empty() ? "" : "\n" + child->err));
    }
    // A step expected to write a report that did not write one yields an empty listing rather than
    // an error.
    return step.reads_report_file ? std::move(report).value_or("") : std::move(child->out);
  };
  // Steps that print their listing run side by side; one that writes the
  // shared file must read it before another step may write it.
  const bool side_by_side = std::none_of(steps.begin(), steps.end(), [](const auto& step) { return step.reads_report_file; });
  // Each slot is written by exactly one thread, so the slots need no lock.
  std::vector<std::expected<std::string, std::string>> results(steps.size(), std::unexpected(std::string()));
  if (side_by_side && steps.size() > 1) {
    // The jthreads join when this block ends, so every slot is filled before the loop below reads
    // it. With 3 steps, steps 1 and 2 run on new threads while step 0 runs here.
    std::vector<std::jthread> others;
    for (std::size_t i = 1; i < steps.size(); ++i) others.emplace_back([&, i] { results[i] = run_step(steps[i]); });
    results[0] = run_step(steps[0]);
  } else {
    for (std::size_t i = 0; i < steps.size(); ++i) results[i] = run_step(steps[i]);
  }
  std::vector<std::string> outputs;
  for (auto& result : results) {
    // The first failing step in list order is reported, not the one that failed first in time.
    if (!result) return std::unexpected(std::move(result).error());
    outputs.push_back(std::move(*result));
  }
  return foreign::parse_listing(framework, outputs);
}

std::vector<model::TestDescAndFn> harness_tests(const ForeignSuite& suite) {
  // Kept for the whole program: the bodies' contexts and the names.
  static auto* const entries = new std::deque<Entry>;
  std::vector<model::TestDescAndFn> tests;
  tests.reserve(suite.tests.size());
  for (std::size_t i = 0; i < suite.tests.size(); ++i) {
    const foreign::ForeignTest& test = suite.tests[i];
    const Entry& entry = entries->emplace_back(Entry{&suite, i});
    model::TestDesc desc;
    desc.name = model::TestName::static_name(test.name);
    desc.ignore = test.ignored;
    desc.source_file = test.file;
    // A foreign test has a single line, so its start and end lines are the same.
    desc.start_line = desc.end_line = test.line;
    desc.test_type = model::TestKind::Unit;
    tests.push_back(model::TestDescAndFn{std::move(desc), model::TestFn::static_test({&run_one, &entry})});
  }
  // Each context carries its own index, so sorting the descriptions does not break the link to the
  // suite's tests. The stable sort keeps listing order among equal names.
  std::stable_sort(tests.begin(), tests.end(), [](const model::TestDescAndFn& a, const model::TestDescAndFn& b) {
    return a.desc.name.as_slice() < b.desc.name.as_slice();
  });
  return tests;
}

}  // namespace harness::foreign_run
