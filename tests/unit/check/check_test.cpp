// The pieces of a check: value printing, message parts, tolerance matching,
// and the order in which a body's sections are visited.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <ratio>
#include <string>
#include <system_error>
#include <tuple>
#include <variant>
#include <vector>

#include "harness/check/approx.hpp"
#include "harness/check/decompose.hpp"
#include "harness/check/message.hpp"
#include "harness/check/printer.hpp"
#include "harness/check/section.hpp"
#include "harness/check/section_runs.hpp"

namespace elsewhere {
struct Label {
  int id;
};
}  // namespace elsewhere

// Declared at global scope after the harness's headers, for a type of
// another namespace: the harness's templates cannot see it, the test's
// code can.
bool operator==(const elsewhere::Label& a, const elsewhere::Label& b) { return a.id == b.id; }

namespace {

// A check's expression as the test writes it, outside the harness's
// namespaces: its value and the operands' text a failure would show.
template <class Expr>
std::pair<bool, std::string> judged(const Expr& expr) {
  return {harness::check::detail::value_of(expr), harness::check::detail::values_of(expr)};
}

TEST(Decompose, AnOperatorOnlyTheTestSeesStillDecides) {
  using harness::check::detail::Decomposer;
  const elsewhere::Label one{1};
  const elsewhere::Label same{1};
  const elsewhere::Label other{2};
  EXPECT_EQ(judged((Decomposer() <= one) == same), std::make_pair(true, std::string()));
  EXPECT_EQ(judged((Decomposer() <= one) == other), std::make_pair(false, std::string()));
  // Where the harness sees the operator, the operands are shown.
  EXPECT_EQ(judged((Decomposer() <= 1) == 2), std::make_pair(false, std::string("with: 1 == 2")));
  // std::optional's relational templates do not take over `Decomposer() <= x`.
  EXPECT_EQ(judged((Decomposer() <= std::optional<int>(3)) == std::nullopt),
            std::make_pair(false, std::string("with: optional(3) == nullopt")));
}

}  // namespace

namespace harness::check {
namespace {

TEST(Printer, BuiltInForms) {
  EXPECT_EQ(to_text(std::uint8_t{200}), "200");
  EXPECT_EQ(to_text('A'), "65 'A'");
  EXPECT_EQ(to_text(std::int8_t{-3}), "-3");
  EXPECT_EQ(to_text(true), "true");
  EXPECT_EQ(to_text(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(to_text(0.5f), "0.5");
  EXPECT_EQ(to_text(std::string("a\"b\n\x01")), "\"a\\\"b\\n\\x01\"");
  EXPECT_EQ(to_text("lit"), "\"lit\"");
  EXPECT_EQ(to_text(nullptr), "nullptr");
  EXPECT_EQ(to_text(static_cast<const char*>(nullptr)), "nullptr");
  EXPECT_EQ(to_text(std::optional<int>(4)), "optional(4)");
  EXPECT_EQ(to_text(std::optional<int>()), "nullopt");
  EXPECT_EQ(to_text(std::make_tuple(1, std::string("x"))), "(1, \"x\")");
  EXPECT_EQ(to_text(std::vector<int>{1, 2}), "{1, 2}");
  EXPECT_EQ(to_text(std::vector<std::vector<int>>{{1}, {}}), "{{1}, {}}");
  const int array[] = {3, 4};
  EXPECT_EQ(to_text(array), "{3, 4}");
}

// Standard types that have no operator<<, or whose own text reads poorly.
TEST(Printer, StandardVocabularyTypes) {
  using namespace std::chrono_literals;
  struct Case {
    std::string shown;
    const char* expected;
  };
  const Case cases[] = {
      {to_text(std::nullopt), "nullopt"},
      {to_text(std::optional<std::string>()), "nullopt"},
      {to_text(std::monostate{}), "monostate"},
      {to_text(std::variant<std::monostate, int>()), "monostate"},
      {to_text(nullptr), "nullptr"},
      {to_text(std::byte{0x2A}), "0x2A"},
      {to_text(std::u8string(u8"caf\u00e9")), "u8\"caf\xC3\xA9\""},
      {to_text(std::u8string_view(u8"a\"b")), "u8\"a\\\"b\""},
      {to_text(u8"lit"), "u8\"lit\""},
      {to_text(static_cast<const char8_t*>(nullptr)), "nullptr"},
      {to_text(std::filesystem::path("/tmp/a b")), "\"/tmp/a b\""},
      {to_text(150ms), "150ms"},
      {to_text(3s), "3s"},
      {to_text(2min), "2min"},
      {to_text(7ns), "7ns"},
      {to_text(std::chrono::duration<double>(1.5)), "1.5s"},
      {to_text(std::chrono::duration<int, std::ratio<1, 3>>(2)), "2[1/3]s"},
      {to_text(std::chrono::duration<int, std::ratio<10>>(2)), "2[10]s"},
      {to_text(std::make_error_code(std::errc::no_such_file_or_directory)), "generic:2 (No such file or directory)"},
      {to_text(std::optional<std::chrono::milliseconds>(5ms)), "optional(5ms)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST(Printer, LongRangesAreCutAfterTheLimit) {
  const std::string text = to_text(std::vector<int>(detail::kRangeLimit + 3, 0));
  EXPECT_TRUE(text.ends_with("0, 0, ... (3 more)}")) << text;
}

TEST(Approx, MatchesWithinAnyTolerance) {
  struct Case {
    double value;
    Approx approx;
    bool matches;
  };
  const Case cases[] = {
      {0.1 + 0.2, Approx(0.3), true},
      {1.0, Approx(1.1), false},
      {1.0, Approx(1.1).rel(0.1), true},
      {100.0, Approx(100.5).abs(0.25), false},
      {100.0, Approx(100.5).abs(0.5), true},
      {1.0, Approx(1.0000000000000004).rel(0).ulps(1), false},
      {1.0, Approx(1.0000000000000004).rel(0).ulps(2), true},
      {-0.0, Approx(0.0).rel(0), true},
      {std::numeric_limits<double>::quiet_NaN(), Approx(1.0), false},
      {std::numeric_limits<double>::infinity(), Approx(1e308), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.approx.matches(c.value), c.matches) << c.value << " vs " << to_text(c.approx);
}

// A body with sections a { x, y } and b, as its runs see it.
std::vector<std::string> visit_all() {
  detail::SectionRuns runs;
  std::vector<std::string> leaves;
  do {
    runs.begin_run();
    if (runs.enter("a", 1)) {
      if (runs.enter("x", 2)) {
        leaves.push_back(runs.path());
        runs.leave();
      }
      if (runs.enter("y", 3)) {
        leaves.push_back(runs.path());
        runs.leave();
      }
      runs.leave();
    }
    if (runs.enter("b", 4)) {
      leaves.push_back(runs.path());
      runs.leave();
    }
  } while (runs.end_run());
  return leaves;
}

TEST(Sections, EachLeafPathRunsOnceInOrder) {
  EXPECT_EQ(visit_all(), (std::vector<std::string>{"a / x", "a / y", "b"}));
}

// A message's parts: strings as written, values printed, lambdas called for
// their text, and HARNESS_LAZY_MESSAGE evaluating nothing until called.
TEST(Message, PartsBecomeTextOnlyWhenAsked) {
  int calls = 0;
  const auto counted = [&calls] { return ++calls; };
  EXPECT_EQ(detail::message_text("row ", 3, ": ", std::string("x"), " #", counted), "row 3: x #1");
  EXPECT_EQ(calls, 1);
  const auto lazy = HARNESS_LAZY_MESSAGE("call ", counted());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(lazy(), "call 2");
  EXPECT_EQ(detail::message_text(lazy), "call 3");
  EXPECT_EQ(HARNESS_LAZY_MESSAGE()(), "");
  // HARNESS_INFO's parts keep their printed form.
  EXPECT_EQ(detail::note_text("n ", 1), "n 1");
  // A null C string is text like any other, not a crash.
  char* no_text = nullptr;
  EXPECT_EQ(detail::note_text("got ", no_text, static_cast<const char*>(nullptr)), "got nullptrnullptr");
  EXPECT_EQ(detail::message_text(no_text), "nullptr");
}

// Outside a registered body every section is entered; names built at run
// time stay readable for the whole section.
TEST(Sections, NamesMayBeBuiltAtRunTime) {
  std::vector<std::string> paths;
  for (const char* row : {"a", "b"}) {
    HARNESS_SECTION(std::string("row ") + row) {
      HARNESS_SECTION(std::string(3, *row)) { paths.push_back(detail::current_section_path()); }
    }
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"row a / aaa", "row b / bbb"}));
}

// A pass that ends inside a section (a failed assertion of a layer that
// ends only that pass) never reaches the sections after it: asking for
// another pass of the enclosing one finds them, and that pass, with nothing
// left to enter, settles it.
TEST(Sections, AnotherPassFindsTheSectionsAfterAnEarlyEnd) {
  detail::SectionRuns runs;
  std::vector<std::string> passes;
  bool failed = false;
  do {
    runs.begin_run();
    std::string pass = "|";
    if (runs.enter("a", 1)) {
      pass += "a";
      if (runs.enter("x", 2)) {
        pass += "x";
        runs.leave();
        if (!failed) {  // x fails the first time: y is not reached
          failed = true;
          runs.request_another_pass();
          runs.leave();
          passes.push_back(pass);
          continue;
        }
      }
      if (runs.enter("y", 3)) {
        pass += "y";
        runs.leave();
      }
      runs.leave();
    }
    if (runs.enter("b", 4)) {
      pass += "b";
      runs.leave();
    }
    passes.push_back(pass);
  } while (runs.end_run());
  EXPECT_EQ(passes, (std::vector<std::string>{"|ax", "|ay", "|b"}));
}

// doctest's subcases: a section met again in the pass that entered it (a
// loop) runs again, with its own entered section, and no other.
TEST(Sections, RevisitedSectionsRunAgainWhenAsked) {
  for (const detail::Revisit revisit : {detail::Revisit::Skip, detail::Revisit::Enter}) {
    detail::SectionRuns runs;
    std::vector<std::string> passes;
    do {
      runs.begin_run();
      std::string pass = "|";
      for (int i = 0; i < 2; ++i) {
        if (runs.enter("a", 1, revisit)) {
          pass += "a";
          for (int j = 0; j < 2; ++j) {
            if (runs.enter("x", 2, revisit)) {
              pass += "x";
              runs.leave();
            }
            if (runs.enter("y", 3, revisit)) {
              pass += "y";
              runs.leave();
            }
          }
          runs.leave();
        }
        if (runs.enter("b", 4, revisit)) {
          pass += "b";
          runs.leave();
        }
      }
      passes.push_back(pass);
    } while (runs.end_run());
    if (revisit == detail::Revisit::Enter) {
      EXPECT_EQ(passes, (std::vector<std::string>{"|axxaxx", "|ayyayy", "|bb"}));
    } else {
      EXPECT_EQ(passes, (std::vector<std::string>{"|ax", "|ay", "|b"}));
    }
  }
}

TEST(Sections, ABodyWithoutSectionsRunsOnce) {
  detail::SectionRuns runs;
  runs.begin_run();
  EXPECT_FALSE(runs.end_run());
}

}  // namespace
}  // namespace harness::check
