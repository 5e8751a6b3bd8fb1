#include "harness/foreign_run/suite.hpp"

#include <utility>

#include "harness/foreign/foreign.hpp"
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

namespace {

// A report larger than this is not read: the test fails instead.
constexpr std::size_t kMaxReport = std::size_t{1} << 30;

// The report a child wrote, if any; removed once read.
std::optional<std::string> take_report(const std::string& path) {
  auto file = platform::File::open_read(path);
  if (!file) return std::nullopt;
  auto text = file->read_to_end(kMaxReport);
  (void)platform::remove_file(path);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// One test's place in its suite: the context its body is called with.
struct Entry {
  const ForeignSuite* suite;
  std::size_t index;
};

// Written into the test's capture the way a test run in a child process
// shows: standard output, then a delimiter and standard error.
void show_output(const model::TestName& name, std::string out, const std::string& err) {
  formatters::write_stderr_delimiter(out, name);
  out += err;
  (void)platform::write_stdout(out);
}

model::TestOutcome run_one(const void* context) {
  const auto& entry = *static_cast<const Entry*>(context);
  const ForeignSuite& suite = *entry.suite;
  const foreign::ForeignTest& test = suite.tests[entry.index];
  const std::string report = suite.reports.new_path();
  const std::span<const foreign::ForeignTest> target(&test, 1);
  auto args = foreign::run_args(suite.framework, target, suite.tests, report);
  if (!args) {
    (void)platform::write_stderr("cannot run this test alone: " + args.error() + "\n");
    return std::unexpected(args.error());
  }
  platform::ChildSpec spec{suite.executable, std::move(*args), {}, kRemovedEnv, true,
                           platform::current_test_deadline()};
  auto child = platform::run_child(spec);
  if (!child) {
    const std::string why = "could not run `" + suite.executable + "`: " + child.error().display();
    (void)platform::write_stderr(why + "\n");
    return std::unexpected(why);
  }
  const auto report_text = take_report(report);
  std::optional<std::string_view> report_view;
  if (report_text) report_view = *report_text;
  const foreign::Judgement judgement =
      foreign::judge(suite.framework, target, foreign::ChildRun{child->wait_status, child->out, child->err, report_view});
  const foreign::TestResult& result = judgement.results.front();
  std::string err = std::move(child->err);
  // How the test's process ended, when its output does not say.
  if (result.verdict != foreign::Verdict::Passed && result.verdict != foreign::Verdict::Skipped &&
      !result.message.empty() && child->out.find(result.message) == std::string::npos &&
      err.find(result.message) == std::string::npos) {
    if (!err.empty() && err.back() != '\n') err += '\n';
    err += result.message + "\n";
  }
  show_output(model::TestName::static_name(test.name), std::move(child->out), err);
  switch (result.verdict) {
    case foreign::Verdict::Passed:
      return {};
    case foreign::Verdict::Skipped:
      platform::note_skip(result.message);
      return {};
    case foreign::Verdict::Failed:
    case foreign::Verdict::NotRun:
      break;
  }
  return std::unexpected(result.message);
}

}  // namespace

std::expected<std::vector<foreign::ForeignTest>, std::string> list_tests(const std::string& executable,
                                                                         foreign::Framework framework,
                                                                         const platform::TempDir& reports) {
  std::vector<std::string> outputs;
  // The steps run one after the other, each reading its file before the
  // next may write it.
  const std::string listing = reports.new_path();
  for (const foreign::ListingStep& step : foreign::listing_steps(framework, listing)) {
    platform::ChildSpec spec{executable, step.args, {}, kRemovedEnv, true, std::nullopt};
    auto child = platform::run_child(spec);
    if (!child) return std::unexpected("could not run `" + executable + "`: " + child.error().display());
    auto report = take_report(listing);
    if (auto status = foreign::check_listing_status(framework, child->wait_status); !status) {
      return std::unexpected("listing the tests of `" + executable + "` failed: " + status.error() +
                             (child->err.empty() ? "" : "\n" + child->err));
    }
    outputs.push_back(step.reads_report_file ? std::move(report).value_or("") : std::move(child->out));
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
    desc.start_line = desc.end_line = test.line;
    desc.test_type = model::TestKind::Unit;
    tests.push_back(model::TestDescAndFn{std::move(desc), model::TestFn::static_test({&run_one, &entry})});
  }
  return tests;
}

}  // namespace harness::foreign_run
