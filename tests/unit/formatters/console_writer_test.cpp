// Colour in the pretty and terse building blocks: words are coloured only on
// a terminal with colour on, and execution times by their thresholds.
#include "harness/formatters/console_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>

#include "harness/formatters/pretty.hpp"
#include "tests/unit/formatters/recording_output.hpp"

namespace harness::formatters {
namespace {

using model::TestResult;
using std::chrono::milliseconds;
using testing::Recording;
using testing::unit_test;

// What the fake terminal saw, with colour changes as readable markers.
// Shared by the test and the terminal the location owns; one thread.
struct TermRecording {
  // Collects written bytes, with each colour change and reset recorded inline as a marker.
  std::string text;
  std::size_t flushes = 0;
  bool fail_fg = false;
  // Caps how many bytes one write accepts, so a test can force short writes.
  std::size_t max_chunk = 1000;  // bytes accepted per write
};

class FakeTerminal final : public term::Terminal {
 public:
  // The recording is shared so the test can still inspect it after the writer takes ownership of
  // the terminal.
  explicit FakeTerminal(std::shared_ptr<TermRecording> recording) : recording_(std::move(recording)) {}

  // Accepts at most max_chunk bytes and returns how many it took, the same way a short write
  // would.
  IoResult<std::size_t> write(std::string_view bytes) override {
    const std::size_t n = std::min(bytes.size(), recording_->max_chunk);
    recording_->text.append(bytes.substr(0, n));
    return n;
  }
  IoResult<void> flush() override {
    ++recording_->flushes;
    return {};
  }
  IoResult<bool> fg(term::Color color) override {
    // When fail_fg is set, the error is returned before any marker is recorded.
    if (recording_->fail_fg) return support::io_fail_errno(EIO);
    // The marker shows the colour's numeric value; the tests expect 2 for GREEN and 1 for RED.
    recording_->text += "<fg " + std::to_string(color) + ">";
    return true;
  }
  IoResult<bool> reset() override {
    recording_->text += "<reset>";
    return true;
  }

 private:
  std::shared_ptr<TermRecording> recording_;
};

class ColourTest : public ::testing::Test {
 protected:
  // Each call makes a new FakeTerminal that shares term_, so every writer in a test writes into
  // one recording.
  OutputLocation terminal() { return OutputLocation::term(std::make_unique<FakeTerminal>(term_)); }

  PrettyFormatter pretty(bool use_color, std::optional<model::TestTimeOptions> time_options = std::nullopt) {
    return PrettyFormatter(terminal(), use_color, 0, true, time_options);
  }

  std::shared_ptr<TermRecording> term_ = std::make_shared<TermRecording>();
  console::ConsoleTestState state_;
};

// With colour on and a terminal, the word is wrapped in a colour marker and a reset, and each
// write_pretty flushes once.
TEST_F(ColourTest, WritePrettyColoursOnlyOnATerminalWithColourOn) {
  {
    ConsoleWriter writer(terminal(), true);
    ASSERT_TRUE(writer.write_pretty("ok", term::GREEN).has_value());
    EXPECT_EQ(term_->text, "<fg 2>ok<reset>");
    EXPECT_EQ(term_->flushes, 1u);
  }
  {
    // Cleared between blocks because every terminal made here shares term_.
    term_->text.clear();
    ConsoleWriter writer(terminal(), false);
    ASSERT_TRUE(writer.write_pretty("ok", term::GREEN).has_value());
    EXPECT_EQ(term_->text, "ok");
  }
  {
    // A plain stream never gets escapes, whatever the flag says.
    auto recording = std::make_shared<Recording>();
    ConsoleWriter writer(testing::recording_location(recording), true);
    ASSERT_TRUE(writer.write_pretty("ok", term::GREEN).has_value());
    EXPECT_EQ(recording->bytes, "ok");
    EXPECT_EQ(recording->flushes, 1u);
  }
}

// A terminal may accept fewer bytes than offered; nothing may be lost.
TEST_F(ColourTest, TerminalWritesAreRepeatedUntilEveryByteIsAccepted) {
  // A 3-byte limit splits the 19-byte plain text into seven writes. All of it must still arrive in
  // order, followed by the coloured word.
  term_->max_chunk = 3;
  ConsoleWriter writer(terminal(), true);
  ASSERT_TRUE(writer.write_plain("a longer plain text").has_value());
  ASSERT_TRUE(writer.write_pretty("FAILED (time limit exceeded)", term::RED).has_value());
  EXPECT_EQ(term_->text, "a longer plain text<fg 1>FAILED (time limit exceeded)<reset>");
}

TEST_F(ColourTest, AFailingColourChangeIsReturnedBeforeTheWord) {
  term_->fail_fg = true;
  ConsoleWriter writer(terminal(), true);
  const auto written = writer.write_pretty("ok", term::GREEN);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().code, EIO);
  // Neither the word nor a reset is written after the failed colour change.
  EXPECT_EQ(term_->text, "");
}

TEST_F(ColourTest, ResultWordsHaveTheirColours) {
  model::TestDesc ignored = unit_test("t");
  ignored.ignore = true;
  ignored.ignore_message = "needs network";
  model::BenchSamples samples;
  samples.ns_iter_summ.median = 5;
  struct Case {
    model::TestDesc desc;
    TestResult result;
    const char* line;
  };
  // Each case pairs a result with its expected line. An ignore message sits inside the colour, and
  // a time-limit failure is coloured as a whole.
  const Case cases[] = {
      {unit_test("t"), TestResult::ok(), "test t ... <fg 2>ok<reset>\n"},
      {unit_test("t"), TestResult::failed_with_message("m"), "test t ... <fg 1>FAILED<reset>\n"},
      {ignored, TestResult::ignored(), "test t ... <fg 3>ignored, needs network<reset>\n"},
      {unit_test("t"), TestResult::timed_failed(), "test t ... <fg 1>FAILED (time limit exceeded)<reset>\n"},
      // Only the word is coloured, not the samples text after it.
      {unit_test("t"), TestResult::bench(samples),
       "test t ... <fg 6>bench<reset>:           5.00 ns/iter (+/- 0.00)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    term_->text.clear();
    // A fresh formatter per case keeps state from one case out of the next.
    PrettyFormatter formatter = pretty(true);
    ASSERT_TRUE(formatter.write_result(c.desc, c.result, std::nullopt, "", state_).has_value());
    EXPECT_EQ(term_->text, c.line);
  }
}

// Unit thresholds: warn at 50 ms, critical at 100 ms. With colour off even
// a critical time is plain.
TEST_F(ColourTest, ExecutionTimeIsColouredByItsThreshold) {
  const model::TestTimeOptions options{false, model::kUnitThreshold, model::kIntegrationThreshold,
                                       model::kDoctestThreshold};
  struct Case {
    bool use_color;
    milliseconds time;
    const char* line;
  };
  // The thresholds are inclusive. 100 ms gets fg 1, 99 and 50 ms get fg 3, and 49 ms stays plain;
  // times print in seconds with three decimals.
  const Case cases[] = {
      {true, milliseconds(100), "test t ... <fg 2>ok<reset><fg 1> <0.100s><reset>\n"},
      {true, milliseconds(99), "test t ... <fg 2>ok<reset><fg 3> <0.099s><reset>\n"},
      {true, milliseconds(50), "test t ... <fg 2>ok<reset><fg 3> <0.050s><reset>\n"},
      {true, milliseconds(49), "test t ... <fg 2>ok<reset> <0.049s>\n"},
      {false, milliseconds(100), "test t ... ok <0.100s>\n"},
      {false, milliseconds(60), "test t ... ok <0.060s>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    term_->text.clear();
    PrettyFormatter formatter = pretty(c.use_color, options);
    ASSERT_TRUE(
        formatter.write_result(unit_test("t"), TestResult::ok(), model::TestExecTime{c.time}, "", state_).has_value());
    EXPECT_EQ(term_->text, c.line);
  }
}

TEST_F(ColourTest, ThresholdsFollowTheKindOfTest) {
  // 600 ms is critical for a unit test but only a warning for an
  // integration test.
  const model::TestTimeOptions options{false, model::kUnitThreshold, model::kIntegrationThreshold,
                                       model::kDoctestThreshold};
  // The description is the same unit test with only its kind changed, so any difference in colour
  // comes from the threshold table.
  model::TestDesc integration = unit_test("t");
  integration.test_type = model::TestKind::Integration;
  PrettyFormatter formatter = pretty(true, options);
  ASSERT_TRUE(formatter.write_result(integration, TestResult::ok(), model::TestExecTime{milliseconds(600)}, "",
                                     state_)
                  .has_value());
  EXPECT_EQ(term_->text, "test t ... <fg 2>ok<reset><fg 3> <0.600s><reset>\n");
}

TEST_F(ColourTest, VerdictIsGreenOrRed) {
  {
    PrettyFormatter formatter = pretty(true);
    ASSERT_TRUE(formatter.write_run_finish(state_).has_value());
    EXPECT_EQ(term_->text,
              "\ntest result: <fg 2>ok<reset>. 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
  }
  term_->text.clear();
  // Setting failed and adding one failure turns the verdict red and the count to "1 failed".
  // passed stays 0 because it is never set.
  state_.failed = 1;
  state_.failures.emplace_back(unit_test("bad"), "");
  PrettyFormatter formatter = pretty(true);
  ASSERT_TRUE(formatter.write_run_finish(state_).has_value());
  // Headings and names stay plain.
  EXPECT_EQ(term_->text,
            "\nfailures:\n\nfailures:\n    bad\n"
            "\ntest result: <fg 1>FAILED<reset>. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
}

// The bench name "b" is padded to width 4 before " - should panic". The unit test name is left
// unpadded even with width 10.
TEST(TestNameText, PadsOnlyNamesThatAskForIt) {
  model::TestDesc bench = testing::bench_test("b");
  bench.should_panic = model::ShouldPanicMode::with_message("x");
  EXPECT_EQ(test_name_text(bench, 4), "test b    - should panic ... ");
  EXPECT_EQ(test_name_text(unit_test("plain"), 10), "test plain ... ");
}

// A newline is added before the delimiter only when the buffer is non-empty and does not already
// end in one.
TEST(WriteStderrDelimiter, StartsOnAFreshLine) {
  struct Case {
    std::string buffer;
    std::string expected;
  };
  const Case cases[] = {
      {"", "---- t stderr ----\n"},
      {"out", "out\n---- t stderr ----\n"},
      {"out\n", "out\n---- t stderr ----\n"},
  };
  // Taken by value because write_stderr_delimiter changes each case's buffer.
  for (Case c : cases) {
    SCOPED_TRACE(c.buffer);
    write_stderr_delimiter(c.buffer, model::TestName::static_name("t"));
    EXPECT_EQ(c.buffer, c.expected);
  }
}

}  // namespace
}  // namespace harness::formatters
