// The JUnit XML format: results are kept while the run goes on and written
// at its end as one document on a single line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/formatters/output_formatter.hpp"
#include "harness/formatters/output_location.hpp"
#include "harness/formatters/xml_text.hpp"
#include "harness/model/time.hpp"

namespace harness::formatters {

// A testcase's classname and name attributes.
struct JunitClassName {
  std::string class_name;
  std::string name;
  bool operator==(const JunitClassName&) const = default;
};

// The text as CDATA without any line feed: characters XML cannot carry
// become U+FFFD (xml_chars), "]]>" and "<?" are split across two sections,
// each line feed becomes "&#xA;" between sections, empty sections are
// dropped, and the whole is wrapped in "<![CDATA[...]]>".
// str_to_cdata("x\ny") == "<![CDATA[x]]>&#xA;<![CDATA[y]]>".
std::string str_to_cdata(std::string_view text);

// Divides the test's plain name by its kind. Unit: split at "::", class =
// all pieces but the last ("crate" when there is one piece), name = the
// last. Integration: "integration" and the whole name. Unknown: "unknown"
// and the whole name. Doc: the parts before and after the first " - ",
// each trimmed of white space; a doc name without " - " gets the class
// "doc" and its trimmed self as name, and one with several keeps the rest
// after the first " - " as its name.
JunitClassName parse_class_name(const model::TestDesc& desc);

// The pieces of every JUnit document, shared by the report on standard
// output and the report file.
inline constexpr std::string_view kJunitDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The suite's opening is kJunitSuiteOpen[0], the failed count, [1], the
// total, [2], the ignored count, [3].
inline constexpr std::string_view kJunitSuiteOpen[] = {
    "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"", "\" tests=\"",
    "\" skipped=\"", "\" >"};
inline constexpr std::string_view kJunitSuiteClose = "<system-out/><system-err/></testsuite></testsuites>";

// The suite's opening with its counts.
std::string junit_suite_open(std::size_t failed, std::size_t total, std::size_t ignored);

// The testcase element of one result; empty for an ignored test.
std::string junit_testcase(const model::TestDesc& desc, const model::TestResult& result, model::Duration exec_time,
                           std::string_view output, bool display_output);

// Owns copies of every result until the end of the run; used by the thread
// that drives the console only, no lock. Writes colour never and flushes
// never; the final line feed ends the document's only line.
class JunitFormatter final : public OutputFormatter {
 public:
  explicit JunitFormatter(OutputLocation out);

  // The three listing operations fail with NotFound "not yet implemented!";
  // the listing uses the pretty format for JUnit.
  IoResult<void> write_discovery_start() override;
  IoResult<void> write_test_discovered(const model::TestDesc& desc, std::string_view test_type) override;
  IoResult<void> write_discovery_finish(const console::ConsoleTestDiscoveryState& state) override;
  // Writes the XML declaration only.
  IoResult<void> write_run_start(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<void> write_test_start(const model::TestDesc& desc) override;
  IoResult<void> write_timeout(const model::TestDesc& desc) override;
  // Records copies of the descriptor, result, time (zero when none) and
  // output; writes nothing.
  IoResult<void> write_result(const model::TestDesc& desc, const model::TestResult& result,
                              const std::optional<model::TestExecTime>& exec_time, std::string_view stdout,
                              const console::ConsoleTestState& state) override;
  // Writes the document body from the recorded results (emptying them) and
  // returns whether no test failed.
  IoResult<bool> write_run_finish(const console::ConsoleTestState& state) override;
  IoResult<void> write_merged_doctests_times(double total, double compilation) override;

 private:
  struct Recorded {
    model::TestDesc desc;
    model::TestResult result;
    model::Duration exec_time;
    std::string stdout;
  };

  // Writes a piece of the one-line document; a line feed in it is a defect
  // of this class and stops the program.
  IoResult<void> write_message(std::string_view text);

  OutputLocation out_;
  std::vector<Recorded> results_;  // completion order
};

}  // namespace harness::formatters
