// Tests of the terminal: colour counts, dimming, the reset fallbacks, errors
// of expansion and of the sink, and the standard-output factory.
#include "harness/term/terminfo_terminal.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>

#include "compiled_writer.hpp"
#include "harness/term/terminfo/padding.hpp"
#include "harness/term/terminfo/parser/compiled.hpp"
#include "test_env.hpp"

namespace harness::term {
namespace {

using support::IoError;
using support::IoErrorKind;
using terminfo::TermInfo;

// Collects the bytes into a string owned by the test; fails when told to.
class CollectingSink final : public OutputSink {
 public:
  // The sink holds references to the fixture's string and optional error, so output stays visible
  // after the sink is moved into a terminal. While fail_ is set, every call returns that error and
  // writes nothing.
  CollectingSink(std::string& out, std::optional<IoError>& fail) : out_(out), fail_(fail) {}
  support::IoResult<void> write_all(std::string_view bytes) override {
    if (fail_) return support::io_fail(*fail_);
    out_ += bytes;
    return {};
  }
  support::IoResult<void> flush() override {
    if (fail_) return support::io_fail(*fail_);
    return {};
  }

 private:
  std::string& out_;
  std::optional<IoError>& fail_;
};

class TerminalTest : public ::testing::Test {
 protected:
  TerminfoTerminal make(TermInfo info) {
    // Every terminal made here writes into the same written_ and fails on the same fail_, so tests
    // clear written_ between cases.
    return TerminfoTerminal(std::make_unique<CollectingSink>(written_, fail_), std::move(info));
  }
  // An entry with setaf, setab and the given number of colours.
  static TermInfo colour_entry(std::optional<std::uint32_t> colors) {
    TermInfo info;
    if (colors) info.numbers["colors"] = *colors;
    // The brackets show which capability ran and with what colour: setaf writes "<n>", setab
    // "[n]".
    info.strings["setaf"] = "<%p1%d>";
    info.strings["setab"] = "[%p1%d]";
    return info;
  }
  std::string written_;
  std::optional<IoError> fail_;
};

// A colour count of 0 means no colour support. It results from a missing "colors" number or a
// missing setab, and then fg returns false and writes nothing.
TEST_F(TerminalTest, ColourCountNeedsSetafSetabAndColors) {
  EXPECT_EQ(make(colour_entry(8)).color_count(), 8u);
  EXPECT_EQ(make(colour_entry(std::nullopt)).color_count(), 0u);
  TermInfo no_setab = colour_entry(8);
  no_setab.strings.erase("setab");
  TerminfoTerminal terminal = make(no_setab);
  EXPECT_EQ(terminal.color_count(), 0u);
  EXPECT_EQ(terminal.fg(RED), false);
  EXPECT_EQ(written_, "");
}

// With 8 colours, bright colours 8 to 15 drop by 8 (9 becomes 1, 15 becomes 7), while 16 and 20
// are refused. With 16 or 256 colours a colour below the count passes unchanged, and with 0
// colours nothing is written.
TEST_F(TerminalTest, BrightColoursAreDimmedOnlyWhenMissing) {
  struct Case {
    std::uint32_t colors;
    Color requested;
    std::optional<std::string> written;  // nothing: fg returns false
  };
  const std::vector<Case> cases = {
      {8, 9, "<1>"},   {8, 15, "<7>"},  {8, 8, "<0>"},           {8, 7, "<7>"},
      {16, 9, "<9>"},  {16, 15, "<15>"}, {8, 20, std::nullopt},   {8, 16, std::nullopt},
      {256, 200, "<200>"}, {0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    written_.clear();
    TerminfoTerminal terminal = make(colour_entry(c.colors));
    auto result = terminal.fg(c.requested);
    ASSERT_TRUE(result.has_value()) << c.requested;
    EXPECT_EQ(*result, c.written.has_value()) << c.colors << "/" << c.requested;
    EXPECT_EQ(written_, c.written.value_or("")) << c.colors << "/" << c.requested;
  }
}

// The fallbacks are tried as sgr0, then sgr, then op. With none of them, reset returns false and
// writes nothing.
TEST_F(TerminalTest, ResetUsesTheFirstCapabilityPresent) {
  struct Case {
    std::map<std::string, std::string> strings;
    std::optional<std::string> written;
  };
  const std::vector<Case> cases = {
      {{{"sgr0", "S0"}, {"sgr", "SGR"}, {"op", "OP"}}, "S0"},
      // "sgr" runs with all nine parameters 0.
      {{{"sgr", "%?%p1%tbold%enormal%;%p9%d"}, {"op", "OP"}}, "normal0"},
      {{{"op", "OP"}}, "OP"},
      {{{"setaf", "x"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    written_.clear();
    TermInfo info;
    info.strings = c.strings;
    TerminfoTerminal terminal = make(info);
    auto result = terminal.reset();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.written.has_value());
    EXPECT_EQ(written_, c.written.value_or(""));
  }
}

TEST_F(TerminalTest, CapabilitiesThatFailToExpandAreInvalidData) {
  TermInfo info = colour_entry(8);
  // The leading %d pops from an empty stack, so expansion fails before any parameter is used.
  info.strings["setaf"] = "%d%p1%d";
  // %{1} pushes an integer, and %l accepts only a string.
  info.strings["sgr0"] = "%{1}%l";
  info.strings["sgr"] = "fine";  // not tried after sgr0 fails
  TerminfoTerminal terminal = make(info);
  const auto fg = terminal.fg(GREEN);
  ASSERT_FALSE(fg.has_value());
  EXPECT_EQ(fg.error().kind, IoErrorKind::InvalidData);
  EXPECT_EQ(fg.error().message, "stack is empty");
  const auto reset = terminal.reset();
  ASSERT_FALSE(reset.has_value());
  EXPECT_EQ(reset.error().kind, IoErrorKind::InvalidData);
  EXPECT_EQ(reset.error().message, "a non-str was used with %l");
  // A failed expansion writes no partial output to the sink.
  EXPECT_EQ(written_, "");
}

// Every sink error comes back equal to the injected EPIPE error, without being rewrapped as
// another kind.
TEST_F(TerminalTest, SinkErrorsPassThroughUnchanged) {
  TerminfoTerminal terminal = make(terminfo::parser::compiled::msys_terminfo());
  fail_ = IoError::from_errno(EPIPE);
  EXPECT_EQ(terminal.fg(RED).error(), *fail_);
  EXPECT_EQ(terminal.reset().error(), *fail_);
  EXPECT_EQ(terminal.write("x").error(), *fail_);
  EXPECT_EQ(terminal.flush().error(), *fail_);
  EXPECT_EQ(terminal.write_all("x").error(), *fail_);
}

TEST_F(TerminalTest, BuiltInMinttyEntryWritesPlainEscapes) {
  TerminfoTerminal terminal = make(terminfo::parser::compiled::msys_terminfo());
  EXPECT_EQ(terminal.fg(GREEN), true);
  EXPECT_EQ(written_, "\x1b[32m");
  ASSERT_EQ(terminal.write_all("ok"), support::IoResult<void>{});
  EXPECT_EQ(terminal.reset(), true);
  EXPECT_EQ(written_, "\x1b[32mok\x1b[0m");
  EXPECT_EQ(terminal.write("abc"), 3u);
  // bold exists in the built-in entry and writes its escape, while blink is absent, so the call
  // returns false and writes nothing.
  EXPECT_EQ(terminal.apply_cap("bold", {}), true);
  EXPECT_EQ(terminal.apply_cap("blink", {}), false);
  EXPECT_EQ(written_, "\x1b[32mok\x1b[0mabc\x1b[1m");
}

// A terminal whose writes follow a script: a count accepted, or an error.
class ScriptedTerminal final : public Terminal {
 public:
  // Each write call consumes the next entry, so a script must hold one entry for each write the
  // test causes.
  std::deque<support::IoResult<std::size_t>> script;
  std::string accepted;
  support::IoResult<std::size_t> write(std::string_view bytes) override {
    auto next = script.front();
    script.pop_front();
    // Only the prefix reported as written is recorded, which lets the test check that write_all
    // resends exactly the rest.
    if (next) accepted += bytes.substr(0, *next);
    return next;
  }
  support::IoResult<void> flush() override { return {}; }
  support::IoResult<bool> fg(Color) override { return false; }
  support::IoResult<bool> reset() override { return false; }
};

// On "abcdef", 2 writes "ab", EINTR is retried, 1 writes "c" and 3 writes "def", which uses up the
// script. Then a write of 0 bytes ends in WriteZero, and EIO is passed through with its code.
TEST(TerminalWriteAll, RetriesPartialAndInterruptedWrites) {
  ScriptedTerminal terminal;
  terminal.script = {2, support::io_fail_errno(EINTR), 1, 3};
  EXPECT_TRUE(terminal.write_all("abcdef").has_value());
  EXPECT_EQ(terminal.accepted, "abcdef");
  EXPECT_TRUE(terminal.script.empty());

  terminal.script = {2, 0};
  const auto zero = terminal.write_all("abcdef");
  ASSERT_FALSE(zero.has_value());
  EXPECT_EQ(zero.error().kind, IoErrorKind::WriteZero);

  terminal.script = {support::io_fail_errno(EIO)};
  EXPECT_EQ(terminal.write_all("abc").error().code, EIO);
}

// term::stdout gives null when TERM names nothing loadable and no mintty fallback applies. It
// gives a terminal once TERM names an entry in TERMINFO_DIRS.
TEST(TermStdout, ExistsOnlyWithALoadableEntry) {
  testing::ScopedEnv env;
  testing::TempDir db;
  env.unset("MSYSCON");
  env.unset("TERM");
  EXPECT_EQ(term::stdout(), nullptr);

  testing::CompiledEntry entry;
  entry.set_number("colors", 8).set_string("setaf", "\x1b[3%p1%dm").set_string("setab", "\x1b[4%p1%dm");
  entry.write_to(db / "h/harness-colour");
  env.set("TERMINFO_DIRS", db.path());
  env.set("TERM", "harness-colour");
  EXPECT_NE(term::stdout(), nullptr);
  env.set("TERM", "harness-missing");
  EXPECT_EQ(term::stdout(), nullptr);
}

}  // namespace
}  // namespace harness::term

namespace {

// Only "$<" with a numeric delay, optionally with a decimal part and "*" or "/", then ">" is
// removed. Empty, non-numeric and unterminated marks stay, and in "$$<3>" the first "$" is kept
// while "$<3>" goes.
TEST(StripPadding, RemovesWellFormedDelaysOnly) {
  using harness::term::terminfo::strip_padding;
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"a$<5.5*/>b$<10/>c$<.5>d", "abcd"},
      {"$<>", "$<>"},
      {"$<x>", "$<x>"},
      {"$<2", "$<2"},
      {"$$<3>", "$"},
      {"100$", "100$"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(strip_padding(input), expected) << input;
}

}  // namespace
