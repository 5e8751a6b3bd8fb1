// What a run's report (or, failing that, its console) says happened, in a
// form common to the frameworks, and the judge that turns it into one
// result per test asked for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/foreign/framework.hpp"

namespace harness::foreign {

struct ReportedTest {
  std::string suite;  // as in ForeignTest
  std::string test;
  std::string file;  // empty when the report does not say
  std::uint32_t line = 0;
  bool finished = false;   // false: the run ended while it was running
  bool ended_run = false;  // its failure is the framework's note of a fatal signal
  Verdict verdict = Verdict::Failed;  // when finished
  std::string message;
  std::string output;
};

struct RunReport {
  std::vector<ReportedTest> tests;  // in the order they ran
  bool complete = false;            // the framework reached the end of its report
  std::vector<std::string> notes;   // failures it reported outside any test
};

// How Catch2's and doctest's XML writers put `name` in a report: control
// characters and bytes that are not well-formed UTF-8 become `\xHH`.
std::string xml_writer_form(std::string_view name);

// The inverse where it is unambiguous: each `\xHH` that xml_writer_form
// would have produced becomes its byte again, provided the result turns
// back into `written` (a name that really holds a `\x` stays as it is).
std::string from_xml_writer_form(std::string_view written);

// Gives a reported test whose name is a target's name as the writer put it
// (`written_form`) the target's own name back, so that the two match.
using WrittenForm = std::string (*)(std::string_view);
void adopt_written_names(RunReport& report, std::span<const ForeignTest> targets, WrittenForm written_form);

// One result per target: a finished test keeps the framework's verdict; the
// test the run ended in fails with how it ended; targets the run never
// reached are NotRun unless the run ended normally (then they fail: the
// framework did not find them). An abnormal end that no test explains
// fails a lone target, or becomes the batch's run_problem.
Judgement judge_report(std::span<const ForeignTest> targets, const RunReport& report, int wait_status);

// judge_report for a framework whose report file holds what finished even
// after a crash: read by `read`, its names given back by `written_form`;
// without a file, or with a cut-off one, standard error's end is noted.
using ReadReport = RunReport (*)(std::string_view);
Judgement judge_report_file(std::span<const ForeignTest> targets, const ChildRun& run, ReadReport read,
                            WrittenForm written_form);

}  // namespace harness::foreign
