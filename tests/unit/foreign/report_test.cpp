// The judge on reports made up for the cases the fixtures cannot show
// reliably: where the run ended, and what it left.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "harness/foreign/doctest.hpp"
#include "harness/foreign/report.hpp"

namespace {

using harness::foreign::ForeignTest;
using harness::foreign::ReportedTest;
using harness::foreign::RunReport;
using harness::foreign::Verdict;

// Builds RunReport values by hand and checks how judge_report turns them, with the child's wait
// status, into one verdict per target plus a run-level problem. exited gives the wait status of a
// normal exit as code << 8, while a bare signal number stands for death by that signal. The
// JudgeReport rows cover clean runs, crashes inside, between and before tests, and exit statuses
// that disagree with the results. Further tests cover duplicate names matched by place, the
// escaped writer form of names and its inverse, and adopt_written_names. Others cover the reasons
// doctest::read_report writes for failures its XML leaves unexplained.
constexpr int exited(int code) { return code << 8; }

ForeignTest target(const std::string& name) { return {name, "", name, false, "a.cpp", 0}; }

// Marks the test as having reached its end, so its verdict counts; no file or line is set.
ReportedTest finished(const std::string& name, Verdict verdict) {
  ReportedTest r;
  r.test = name;
  r.finished = true;
  r.verdict = verdict;
  return r;
}

// Leaves finished and verdict at their defaults: the test started but had not ended when the
// report stopped.
ReportedTest running(const std::string& name) {
  ReportedTest r;
  r.test = name;
  return r;
}

struct JudgeCase {
  std::string label;
  std::vector<std::string> targets;
  std::vector<ReportedTest> reported;
  // Whether the report reached its end; the crash rows set it false.
  bool complete;
  // Raw status as returned by wait: exited(n) for an exit, a signal number for a kill.
  int wait_status;
  // One expected verdict per target, in target order.
  std::vector<Verdict> verdicts;
  std::string problem_piece;  // empty: no run problem
  // Must occur in the first target's message; an empty piece always matches, since find("")
  // returns 0.
  std::string first_message_piece;
};

void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.label; }

class JudgeReport : public testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeReport, ChargesTheEndToTheRightTest) {
  const JudgeCase& c = GetParam();
  std::vector<ForeignTest> targets;
  for (const std::string& name : c.targets) targets.push_back(target(name));
  RunReport report;
  report.tests = c.reported;
  report.complete = c.complete;
  const auto judgement = harness::foreign::judge_report(targets, report, c.wait_status);
  // The size check comes first so that indexing results by the verdict index cannot run past the
  // end.
  ASSERT_EQ(judgement.results.size(), c.verdicts.size());
  for (std::size_t i = 0; i < c.verdicts.size(); ++i)
    EXPECT_EQ(judgement.results[i].verdict, c.verdicts[i]) << c.targets[i] << ": " << judgement.results[i].message;
  if (c.problem_piece.empty()) {
    // An empty run_problem means the end of the run was charged to a test or needed no comment.
    EXPECT_EQ(judgement.run_problem, "");
  } else {
    EXPECT_NE(judgement.run_problem.find(c.problem_piece), std::string::npos) << judgement.run_problem;
  }
  EXPECT_NE(judgement.results[0].message.find(c.first_message_piece), std::string::npos)
      << judgement.results[0].message;
}

// With SIGSEGV while "b" runs, "b" fails, "c" is not run and there is no run problem. With nothing
// running it becomes a run problem and the rest are not run. A lone target takes the blame as
// Failed either way. A complete report without "gone" fails it. Exit 1 with nothing failed is a
// problem. A running test "x" that was not asked for is named in the problem.
INSTANTIATE_TEST_SUITE_P(
    All, JudgeReport,
    testing::Values(
        JudgeCase{"clean run", {"a", "b"}, {finished("a", Verdict::Passed), finished("b", Verdict::Failed)}, true,
                  exited(1), {Verdict::Passed, Verdict::Failed}, "", ""},
        JudgeCase{"crash in a test", {"a", "b", "c"}, {finished("a", Verdict::Passed), running("b")}, false, SIGSEGV,
                  {Verdict::Passed, Verdict::Failed, Verdict::NotRun}, "", ""},
        JudgeCase{"crash between tests", {"a", "b"}, {finished("a", Verdict::Passed)}, false, SIGABRT,
                  {Verdict::Passed, Verdict::NotRun}, "outside any test", ""},
        JudgeCase{"crash before any test", {"a", "b"}, {}, false, SIGSEGV, {Verdict::NotRun, Verdict::NotRun},
                  "before any test started", "not reached"},
        JudgeCase{"lone test, crash before it", {"a"}, {}, false, exited(2), {Verdict::Failed}, "",
                  "exited with status 2 before any test started"},
        JudgeCase{"lone test passed, then a crash", {"a"}, {finished("a", Verdict::Passed)}, false, SIGSEGV,
                  {Verdict::Failed}, "", "killed by signal 11"},
        JudgeCase{"failing status, nothing failed", {"a", "b"},
                  {finished("a", Verdict::Passed), finished("b", Verdict::Skipped)}, true, exited(1),
                  {Verdict::Passed, Verdict::Skipped}, "although no test failed", ""},
        JudgeCase{"clean run without the test", {"a", "gone"}, {finished("a", Verdict::Passed)}, true, exited(0),
                  {Verdict::Passed, Verdict::Failed}, "", ""},
        JudgeCase{"exit 0 during a test", {"a"}, {running("a")}, false, exited(0), {Verdict::Failed}, "",
                  "exited with status 0 while this test was running"},
        JudgeCase{"an unasked test was running", {"a", "b"}, {finished("a", Verdict::Passed), running("x")}, false,
                  SIGSEGV, {Verdict::Passed, Verdict::NotRun}, "while running x, which was not asked for", ""}));

// Both targets are named "twice" and the report lists the line-20 entry first; the expected
// verdicts show each target paired with the entry at its own file and line, not by position.
TEST(JudgeReport, DuplicateNamesMatchByPlace) {
  ForeignTest first = target("twice");
  first.line = 10;
  ForeignTest second = target("twice");
  second.line = 20;
  ReportedTest at20 = finished("twice", Verdict::Failed);
  at20.file = "a.cpp";
  at20.line = 20;
  ReportedTest at10 = finished("twice", Verdict::Passed);
  at10.file = "a.cpp";
  at10.line = 10;
  RunReport report;
  report.tests = {at20, at10};
  report.complete = true;
  const std::vector<ForeignTest> targets{first, second};
  const auto judgement = harness::foreign::judge_report(targets, report, exited(1));
  EXPECT_EQ(judgement.results[0].verdict, Verdict::Passed);
  EXPECT_EQ(judgement.results[1].verdict, Verdict::Failed);
}

// Tab, newline, XML specials and valid UTF-8 pass through. Other control bytes, DEL and bytes
// outside valid UTF-8 become "\x" with two upper-case hex digits, including a lead byte cut short
// and the overlong pair "\xC0\xAF".
TEST(XmlWriterForm, EscapesWhatTheWritersEscape) {
  using harness::foreign::xml_writer_form;
  EXPECT_EQ(xml_writer_form("plain <&> \"x\""), "plain <&> \"x\"");
  EXPECT_EQ(xml_writer_form("tab\tnewline\n"), "tab\tnewline\n");
  EXPECT_EQ(xml_writer_form("bell\a"), "bell\\x07");
  EXPECT_EQ(xml_writer_form("del\x7f"), "del\\x7F");
  EXPECT_EQ(xml_writer_form("caf\xc3\xa9"), "caf\xc3\xa9");
  EXPECT_EQ(xml_writer_form("bad \xff"), "bad \\xFF");
  EXPECT_EQ(xml_writer_form("cut \xc3"), "cut \\xC3");
  EXPECT_EQ(xml_writer_form("overlong \xc0\xaf"), "overlong \\xC0\\xAF");
}

// Only escapes the writer could have produced turn back into bytes: a control byte such as the
// bell, or a byte that is not valid UTF-8 such as 0xFF.
TEST(XmlWriterForm, IsUndoneOnlyWhereUnambiguous) {
  using harness::foreign::from_xml_writer_form;
  EXPECT_EQ(from_xml_writer_form("bell\\x07"), "bell\a");
  EXPECT_EQ(from_xml_writer_form("bad \\xFF"), "bad \xff");
  // The writer never escapes these: the text is the name itself.
  EXPECT_EQ(from_xml_writer_form("letter \\x41"), "letter \\x41");
  EXPECT_EQ(from_xml_writer_form("valid \\xC3\\xA9"), "valid \\xC3\\xA9");
  EXPECT_EQ(from_xml_writer_form("short \\x0"), "short \\x0");
  EXPECT_EQ(from_xml_writer_form("lower \\x0a"), "lower \\x0a");
}

// The report holds "bell\x07", the written form of the target's name, so that entry takes the
// listed name "bell\a"; "other" matches no target and keeps its own.
TEST(AdoptWrittenNames, GivesTheListedNameBack) {
  RunReport report;
  report.tests = {finished("bell\\x07", Verdict::Passed), finished("other", Verdict::Passed)};
  const std::vector<ForeignTest> targets{target("bell\a")};
  harness::foreign::adopt_written_names(report, targets, harness::foreign::xml_writer_form);
  EXPECT_EQ(report.tests[0].test, "bell\a");
  EXPECT_EQ(report.tests[1].test, "other");
}

// doctest's XML gives no reason for some failures: the message must still
// say why, as its console does.
struct DoctestFailure {
  std::string label;
  // The caller's element is wrapped in <doctest> and <TestSuite> below, so each row gives one
  // complete TestCase.
  std::string test_case;  // the <TestCase> element, whole
  Verdict verdict;
  std::string message;
};

void PrintTo(const DoctestFailure& c, std::ostream* os) { *os << c.label; }

class DoctestReasonless : public testing::TestWithParam<DoctestFailure> {};

TEST_P(DoctestReasonless, SaysWhyTheTestFailed) {
  const DoctestFailure& c = GetParam();
  // A full doctest document around one TestSuite, so read_report must yield exactly one test.
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<doctest binary=\"t\" version=\"2.4.9\">"
                          "<TestSuite>" + c.test_case + "</TestSuite></doctest>\n";
  const RunReport report = harness::foreign::doctest::read_report(xml);
  ASSERT_EQ(report.tests.size(), 1u);
  EXPECT_EQ(report.tests[0].verdict, c.verdict);
  EXPECT_EQ(report.tests[0].message, c.message);
}

// Rows where test_case_success is false without failures, or with a failure count that differs
// from expected_failures, must get a stated reason. ERROR messages come first as "file:line:
// text", separated by blank lines. The WARNING note is left out, and may_fail turns a failure into
// Passed.
INSTANTIATE_TEST_SUITE_P(
    All, DoctestReasonless,
    testing::Values(
        DoctestFailure{"should fail but passes",
                       R"(<TestCase name="t" filename="a.cpp" line="1" should_fail="true">)"
                       R"(<OverallResultsAsserts successes="1" failures="0" test_case_success="false"/></TestCase>)",
                       Verdict::Failed, "passed, but is decorated should_fail"},
        DoctestFailure{"fails fewer times than expected",
                       R"(<TestCase name="t" filename="a.cpp" line="1">)"
                       R"(<OverallResultsAsserts successes="1" failures="0" test_case_success="false" )"
                       R"(expected_failures="2"/></TestCase>)",
                       Verdict::Failed, "failed 0 checks, not exactly its expected_failures(2)"},
        DoctestFailure{"fails more times than expected",
                       R"(<TestCase name="t" filename="a.cpp" line="1"><Message type="ERROR" filename="a.cpp" )"
                       R"(line="2"><Text>once</Text></Message><Message type="ERROR" filename="a.cpp" line="3">)"
                       R"(<Text>twice</Text></Message>)"
                       R"(<OverallResultsAsserts successes="0" failures="2" test_case_success="false" )"
                       R"(expected_failures="1"/></TestCase>)",
                       Verdict::Failed,
                       "a.cpp:2: once\n\na.cpp:3: twice\nfailed 2 checks, not exactly its expected_failures(1)"},
        DoctestFailure{"fails as often as expected",
                       R"(<TestCase name="t" filename="a.cpp" line="1"><Message type="ERROR" filename="a.cpp" )"
                       R"(line="2"><Text>once</Text></Message>)"
                       R"(<OverallResultsAsserts successes="0" failures="1" test_case_success="true" )"
                       R"(expected_failures="1"/></TestCase>)",
                       Verdict::Passed, ""},
        DoctestFailure{"over its time limit",
                       R"(<TestCase name="t" filename="a.cpp" line="1" timeout="0.5">)"
                       R"(<OverallResultsAsserts successes="3" failures="0" test_case_success="false"/></TestCase>)",
                       Verdict::Failed, "took longer than its timeout decorator allows (0.5 s)"},
        // doctest writes a limit only from about 1e-5 s up.
        DoctestFailure{"over a limit too small to be written",
                       R"(<TestCase name="t" filename="a.cpp" line="1"><Message type="WARNING" filename="a.cpp" )"
                       R"(line="2"><Text>a note</Text></Message>)"
                       R"(<OverallResultsAsserts successes="0" failures="0" test_case_success="false"/></TestCase>)",
                       Verdict::Failed, "took longer than its timeout decorator allows"},
        DoctestFailure{"may fail and did",
                       R"(<TestCase name="t" filename="a.cpp" line="1" may_fail="true" timeout="0.5">)"
                       R"(<OverallResultsAsserts successes="0" failures="0" test_case_success="true"/></TestCase>)",
                       Verdict::Passed, ""}));

}  // namespace
