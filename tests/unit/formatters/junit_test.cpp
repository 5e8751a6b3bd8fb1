// The JUnit format: class names, the whole one-line document, and the
// listing operations that are not supported.
#include "harness/formatters/junit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/unit/formatters/recording_output.hpp"

namespace harness::formatters {
namespace {

using model::TestKind;
using model::TestResult;
using testing::bench_test;
using testing::Recording;
using testing::unit_test;
using namespace std::chrono_literals;
using namespace std::string_view_literals;

// Written by write_run_start, not by the constructor: WriteErrorStopsTheDocument and
// MergedDoctestsReport never call it and see no declaration, while ExampleDocument sees only this
// until the run finishes.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Ends with the document's only line feed, which is why TearDown allows at most one '\n' in any
// recording.
constexpr const char* kClosing = "<system-out/><system-err/></testsuite></testsuites>\n";

// The counts come from the ConsoleTestState counters passed to write_run_finish, not from the
// recorded results: PassingOutputOnlyWhenSuccessesAreShown records two passes with all counters at
// zero and still expects tests="0". The parameters follow the attribute order, errors is always
// "0" here, and the space before the closing '>' is part of the expected bytes.
std::string suite_open(std::size_t failures, std::size_t tests, std::size_t skipped) {
  return "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
         std::to_string(failures) + "\" tests=\"" + std::to_string(tests) + "\" skipped=\"" +
         std::to_string(skipped) + "\" >";
}

// unit_test fixes the kind to Unit; overriding it lets parse_class_name and write_result see
// integration, doc and unknown tests.
model::TestDesc test_of_kind(std::string_view name, TestKind kind) {
  model::TestDesc desc = unit_test(name);
  desc.test_type = kind;
  return desc;
}

// Each case pins how str_to_cdata keeps any input inside valid CDATA. A "]]>" is cut after "]]",
// so no section holds the whole terminator. Each line feed leaves the section as &#xA;, so the
// result has no raw line break; "\n\n" gives two references between two empty sections. Empty
// input still yields one empty section. Markup such as <b>&amp; stays literal, since CDATA content
// is not escaped.
TEST(StrToCdata, SplitsTerminatorsAndLineFeeds) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", "<![CDATA[]]>"},
      {"x", "<![CDATA[x]]>"},
      {"a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>"},
      {"x\ny", "<![CDATA[x]]>&#xA;<![CDATA[y]]>"},
      {"\n", "<![CDATA[]]>&#xA;<![CDATA[]]>"},
      {"\n\n", "<![CDATA[]]>&#xA;&#xA;<![CDATA[]]>"},
      {"out\n", "<![CDATA[out]]>&#xA;<![CDATA[]]>"},
      {"<?xml?>", "<![CDATA[<]]><![CDATA[?xml?>]]>"},
      {"]]>\n", "<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[]]>"},
      {"<b>&amp;</b>", "<![CDATA[<b>&amp;</b>]]>"},
      // Characters XML cannot carry become U+FFFD; tab and carriage return stay.
      {"a\0" "b\x1b[31mc\td\re"sv, "<![CDATA[a\uFFFDb\uFFFD[31mc\td\re]]>"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "<![CDATA[\uFFFD\uFFFD\uFFFD]]>"},
      {"bad \xff utf-8", "<![CDATA[bad \uFFFD utf-8]]>"},
  };
  // SCOPED_TRACE labels any failure with its input, since several cases differ only in invisible
  // characters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(str_to_cdata(c.input), c.expected);
  }
}

// Attribute values sit between double quotes, so '"' becomes &quot; while the apostrophe stays.
// Line feed, carriage return and tab become character references, which keeps a multi-line panic
// message on the document's single line.
TEST(XmlAttributeValue, EscapesMarkupAndKeepsTheValueOnOneLine) {
  EXPECT_EQ(xml_attribute_value("panic did not contain expected string\n      panic message: \"x\""),
            "panic did not contain expected string&#xA;      panic message: &quot;x&quot;");
  EXPECT_EQ(xml_attribute_value("metavar <x> <y> & 'c'\r\t"),
            "metavar &lt;x&gt; &lt;y&gt; &amp; 'c'&#xD;&#x9;");
  // A NUL, an escape byte and a lead byte cut short by "(" each become one U+FFFD; the "(" after
  // the broken sequence is kept.
  EXPECT_EQ(xml_attribute_value("nul\0 esc\x1b bad\xc3("sv), "nul\uFFFD esc\uFFFD bad\uFFFD(");
  // The first three-byte sequence is replaced while the valid sequence after it passes through
  // unchanged.
  EXPECT_EQ(xml_attribute_value("\xEF\xBF\xBF\xE2\x82\xAC"), "\uFFFD\u20AC");
}

// Unit names split at a "::", the last one winning in "a::b::c", with class "crate" when there is
// none. Integration and unknown tests keep the whole name under a fixed class. Doc tests split at
// the first " - " and trim both pieces, falling back to class "doc" when there is no separator.
TEST(ParseClassName, ByKindOfTest) {
  struct Case {
    std::string_view name;
    TestKind kind;
    JunitClassName expected;
  };
  const Case cases[] = {
      {"tests::it_works", TestKind::Unit, {"tests", "it_works"}},
      {"a::b::c", TestKind::Unit, {"a::b", "c"}},
      {"it_works", TestKind::Unit, {"crate", "it_works"}},
      {"a::", TestKind::Unit, {"a", ""}},
      {":::", TestKind::Unit, {"", ":"}},
      {"x::y", TestKind::Integration, {"integration", "x::y"}},
      {"x::y", TestKind::Unknown, {"unknown", "x::y"}},
      {"src/guide - foo (line 3)", TestKind::Doc, {"src/guide", "foo (line 3)"}},
      {" \tsrc/a.rs\xc2\xa0 -  foo (line 1)\n", TestKind::Doc, {"src/a.rs", "foo (line 1)"}},
      // Names that do not split into two pieces stay whole pieces.
      {"src/a.rs - x - y (line 2)", TestKind::Doc, {"src/a.rs", "x - y (line 2)"}},
      {" no separator ", TestKind::Doc, {"doc", "no separator"}},
      {"\xff - \xe2\x80\x83", TestKind::Doc, {"\xff", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_class_name(test_of_kind(c.name, c.kind)), c.expected);
  }
}

// TearDown runs after every test in this fixture, so each one also checks that the JUnit output
// stays on at most one line and that the formatter never calls flush.
class JunitFormatterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // At most one line feed, never flushed.
    EXPECT_LE(std::count(recording_->bytes.begin(), recording_->bytes.end(), '\n'), 1);
    EXPECT_EQ(recording_->flushes, 0u);
  }

  void record(const model::TestDesc& desc, const TestResult& result,
              std::optional<model::TestExecTime> exec_time = std::nullopt, std::string_view stdout = "") {
    // An ASSERT failure here leaves only record; the calling test keeps running and reports this
    // failure alongside any later ones.
    ASSERT_TRUE(formatter_.write_result(desc, result, exec_time, stdout, state_).has_value());
  }

  // The body written by write_run_finish, after the declaration.
  std::string finish(bool expected_success) {
    // Clearing first makes the return value exactly what write_run_finish writes, without the
    // declaration or any earlier output.
    recording_->bytes.clear();
    const auto success = formatter_.write_run_finish(state_);
    EXPECT_TRUE(success.has_value());
    // value_or(!expected_success) turns a missing value into a mismatch, so an error fails this
    // check as well as the one above.
    EXPECT_EQ(success.value_or(!expected_success), expected_success);
    return recording_->bytes;
  }

  // Declared before formatter_, so it is constructed first and can be handed to the formatter's
  // RecordingOutput; the test and the output then share the same Recording.
  std::shared_ptr<Recording> recording_ = std::make_shared<Recording>();
  JunitFormatter formatter_{testing::recording_location(recording_)};
  // Tests set its counters and options directly; the counts appear only in the document written by
  // write_run_finish.
  console::ConsoleTestState state_;
};

// The timeout notice and every result write nothing before the run finishes. In the finished
// document the ignored module::c has no testcase but is counted as skipped through state_.ignored.
// A time of 500ms prints as time="0.5" and an absent time as "0". A failure without a message gets
// type="assert", with its stdout in CDATA.
TEST_F(JunitFormatterTest, ExampleDocument) {
  ASSERT_TRUE(formatter_.write_run_start(3, 42).has_value());
  ASSERT_TRUE(formatter_.write_test_start(unit_test("module::a")).has_value());
  ASSERT_TRUE(formatter_.write_timeout(unit_test("module::a")).has_value());
  record(unit_test("module::a"), TestResult::ok(), model::TestExecTime{500ms});
  record(unit_test("module::b"), TestResult::failed(), std::nullopt, "x");
  record(unit_test("module::c"), TestResult::ignored());
  // Nothing is written while the run goes on.
  EXPECT_EQ(recording_->bytes, kDeclaration);

  state_.total = 3;
  state_.passed = 1;
  state_.failed = 1;
  state_.ignored = 1;
  const auto success = formatter_.write_run_finish(state_);
  ASSERT_TRUE(success.has_value());
  // False because state_.failed is 1; success follows the counters, as EmptyRunSucceeds shows with
  // all of them at zero.
  EXPECT_FALSE(*success);
  EXPECT_EQ(recording_->bytes, std::string(kDeclaration) + suite_open(1, 3, 1) +
                                   "<testcase classname=\"module\" name=\"a\" time=\"0.5\"/>"
                                   "<testcase classname=\"module\" name=\"b\" time=\"0\"><failure type=\"assert\"/>"
                                   "<system-out><![CDATA[x]]></system-out></testcase>" +
                                   kClosing);
}

// A run with no results still yields the declaration, the suite element and the closing, and
// counts as a success.
TEST_F(JunitFormatterTest, EmptyRunSucceeds) {
  ASSERT_TRUE(formatter_.write_run_start(0, std::nullopt).has_value());
  const auto success = formatter_.write_run_finish(state_);
  ASSERT_TRUE(success.has_value());
  EXPECT_TRUE(*success);
  EXPECT_EQ(recording_->bytes, std::string(kDeclaration) + suite_open(0, 0, 0) + kClosing);
}

// Without display_output a passing test's stdout is dropped, and 1250ms prints as time="1.25".
TEST_F(JunitFormatterTest, PassingOutputOnlyWhenSuccessesAreShown) {
  record(unit_test("m::quiet"), TestResult::ok(), model::TestExecTime{1250ms}, "");
  record(unit_test("m::loud"), TestResult::ok(), std::nullopt, "hi\n");
  const std::string hidden = finish(true);
  EXPECT_EQ(hidden, suite_open(0, 0, 0) +
                        "<testcase classname=\"m\" name=\"quiet\" time=\"1.25\"/>"
                        "<testcase classname=\"m\" name=\"loud\" time=\"0\"/>" +
                        kClosing);

  // Results recorded after a finish start from an empty list. With the option on, non-empty output
  // is written as CDATA, with its line feed split out and the invalid byte replaced. The test with
  // empty stdout still closes itself.
  state_.options.display_output = true;
  record(unit_test("m::quiet"), TestResult::ok(), std::nullopt, "");
  record(unit_test("m::loud"), TestResult::ok(), std::nullopt, "hi\n\xff");
  EXPECT_EQ(finish(true), suite_open(0, 0, 0) +
                              "<testcase classname=\"m\" name=\"quiet\" time=\"0\"/>"
                              "<testcase classname=\"m\" name=\"loud\" time=\"0\"><system-out>"
                              "<![CDATA[hi]]>&#xA;<![CDATA[\xef\xbf\xbd]]></system-out></testcase>" +
                              kClosing);
}

TEST_F(JunitFormatterTest, FailuresWithMessagesAndTimeLimits) {
  // Only this counter matters here: it fills failures="3" and makes the run fail.
  state_.failed = 3;
  record(unit_test("m::panics"),
         TestResult::failed_with_message("panic did not contain expected string\n      panic message: \"bang\""),
         std::nullopt, "");
  record(unit_test("m::message"), TestResult::failed_with_message("boom"), std::nullopt, "out\n");
  // A time-limit failure gets type="timeout", no message, and none of its stdout, unlike the
  // assert failures above.
  record(unit_test("m::slow"), TestResult::timed_failed(), model::TestExecTime{2s}, "never shown");

  EXPECT_EQ(finish(false),
            suite_open(3, 0, 0) +
                "<testcase classname=\"m\" name=\"panics\" time=\"0\"><failure message=\"panic did not contain "
                "expected string&#xA;      panic message: &quot;bang&quot;\" type=\"assert\"/></testcase>"
                "<testcase classname=\"m\" name=\"message\" time=\"0\"><failure message=\"boom\" type=\"assert\"/>"
                "<system-out><![CDATA[out]]>&#xA;<![CDATA[]]></system-out></testcase>"
                "<testcase classname=\"m\" name=\"slow\" time=\"2\"><failure type=\"timeout\"/></testcase>" +
                kClosing);
}

// For a benchmark the time attribute comes from samples.ns_iter_summ.sum, not from the 3s
// execution time. The class gains a "benchmark::" prefix, the output is not written, and the
// element closes with " />", space included.
TEST_F(JunitFormatterTest, BenchmarkTimeIsTheSumOfItsSamples) {
  model::BenchSamples samples;
  samples.ns_iter_summ.sum = 1234.5;
  record(bench_test("benches::sum"), TestResult::bench(samples), model::TestExecTime{3s}, "ignored output");

  EXPECT_EQ(finish(true), suite_open(0, 0, 0) +
                              "<testcase classname=\"benchmark::benches\" name=\"sum\" time=\"1234.5\" />" + kClosing);
}

// The line feed in the name becomes &#xA; in the attribute; a raw one would also fail TearDown's
// one-line check.
TEST_F(JunitFormatterTest, NameWithLineFeedKeepsTheDocumentOnOneLine) {
  record(test_of_kind("odd\nname", TestKind::Integration), TestResult::ok());
  EXPECT_EQ(finish(true), suite_open(0, 0, 0) +
                              "<testcase classname=\"integration\" name=\"odd&#xA;name\" time=\"0\"/>" + kClosing);
}

// The second finish writes no testcase, so write_run_finish empties the results recorded so far.
TEST_F(JunitFormatterTest, FinishEmptiesTheRecordedResults) {
  record(unit_test("m::a"), TestResult::ok());
  finish(true);
  EXPECT_EQ(finish(true), suite_open(0, 0, 0) + kClosing);
}

// Each discovery call answers with a NotFound custom error and writes nothing, so listing in this
// format fails at its first call.
TEST_F(JunitFormatterTest, ListingOperationsAreNotImplemented) {
  console::ConsoleTestDiscoveryState discovery;
  const support::IoError expected =
      support::IoError::custom(support::IoErrorKind::NotFound, "not yet implemented!");
  EXPECT_EQ(formatter_.write_discovery_start(), support::io_fail(expected));
  EXPECT_EQ(formatter_.write_test_discovered(unit_test("t"), "test"), support::io_fail(expected));
  EXPECT_EQ(formatter_.write_discovery_finish(discovery), support::io_fail(expected));
  EXPECT_EQ(recording_->bytes, "");
}

// The report is a line of its own, with its own line feed and without declaration or suite.
// total_time prints 12.5 as given, and compilation_time prints 0 without decimals.
TEST_F(JunitFormatterTest, MergedDoctestsReport) {
  ASSERT_TRUE(formatter_.write_merged_doctests_times(12.5, 0).has_value());
  EXPECT_EQ(recording_->bytes, "<report total_time=\"12.5\" compilation_time=\"0\"></report>\n");
}

// One write is allowed: the suite opening is accepted and the first testcase write fails with the
// broken pipe. write_run_finish returns that error without writing anything after it.
TEST_F(JunitFormatterTest, WriteErrorStopsTheDocument) {
  record(unit_test("m::a"), TestResult::ok());
  recording_->writes_left = 1;
  const auto result = formatter_.write_run_finish(state_);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, support::IoErrorKind::BrokenPipe);
  EXPECT_EQ(recording_->bytes, suite_open(0, 0, 0));
}

}  // namespace
}  // namespace harness::formatters
