// The JUnit report a CI system asks for in XML_OUTPUT_FILE. A reader finds
// a whole document there at every moment: a report of an unfinished run
// from the start, the full report at the end, and, when a test crashes or
// ends the process, a report of what finished plus a failed testcase for
// each test that was running.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "harness/formatters/output_formatter.hpp"
#include "harness/platform/fatal_report.hpp"
#include "harness/platform/file.hpp"

namespace harness::formatters {

// Used by the thread that drives the console; the fatal-stop handler reads
// it from any thread, ordered by `frozen_` and `busy_` (see write_result).
// At most one exists at a time.
class JunitFileFormatter final : public OutputFormatter {
 public:
  // The words of a stop, in two pieces: "... stopped by signal " "SIGTERM ...".
  struct StopWords {
    std::string_view cause;
    std::string_view detail;
  };

  // Prepares the report at `path`. A regular file (or nothing yet) there
  // is replaced at once by the report of a run that has not finished, and
  // at the end by the full report, each written beside it and renamed into
  // place, so two runs sharing the path leave one whole report. Anything
  // else that can be written (a character device, a FIFO with a reader) is
  // written once, at the end. Errors name the variable and the file.
  static IoResult<std::unique_ptr<JunitFileFormatter>> create(const std::string& path);
  // Removes its temporary file if the report never replaced the target.
  ~JunitFileFormatter() override;
  JunitFileFormatter(const JunitFileFormatter&) = delete;
  JunitFileFormatter& operator=(const JunitFileFormatter&) = delete;

  // Listing never writes this report.
  IoResult<void> write_discovery_start() override { return {}; }
  IoResult<void> write_test_discovered(const model::TestDesc&, std::string_view) override { return {}; }
  IoResult<void> write_discovery_finish(const console::ConsoleTestDiscoveryState&) override { return {}; }
  IoResult<void> write_run_start(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<void> write_test_start(const model::TestDesc&) override { return {}; }
  IoResult<void> write_timeout(const model::TestDesc&) override { return {}; }
  // Adds the result's testcase element to the report kept in memory.
  IoResult<void> write_result(const model::TestDesc& desc, const model::TestResult& result,
                              const std::optional<model::TestExecTime>& exec_time, std::string_view stdout,
                              const console::ConsoleTestState& state) override;
  // Writes the full report and puts it in place.
  IoResult<bool> write_run_finish(const console::ConsoleTestState& state) override;
  IoResult<void> write_merged_doctests_times(double, double) override { return {}; }

 private:
  JunitFileFormatter(std::string path, platform::File file, std::string temp_path, bool direct);

  // Writes the document to file_ without taking memory: the suite's counts,
  // the finished testcases (when `with_body`), then one failed testcase per
  // running test (when `running_tests`), or one for the run itself when
  // none runs, failing with `why`. Returns false on a write error.
  bool write_stopped_document(const StopWords& why, bool running_tests, bool with_body) noexcept;
  // The report for a fatal stop; runs inside the stop handler.
  static void on_fatal_stop(const platform::FatalStop& stop);
  IoResult<void> fail_write(const support::IoError& error) const;

  std::string path_;       // the target, absolute
  platform::File file_;    // the temporary file, or the target when direct_
  std::string temp_path_;  // empty when direct_
  bool direct_;
  std::string body_;  // the finished testcases
  std::size_t failed_ = 0;
  std::size_t ignored_ = 0;
  std::size_t total_ = 0;
  std::atomic<bool> frozen_{false};  // a fatal stop is writing: no more changes
  std::atomic<bool> busy_{false};    // the console thread is changing the fields above
  std::atomic<bool> done_{false};    // the full report is in place
};

}  // namespace harness::formatters
