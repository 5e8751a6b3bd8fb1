// Tests of parameterised-string expansion and number formatting.
#include "harness/term/terminfo/parm.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace harness::term::terminfo::parm {
namespace {

struct Case {
  std::string input;
  std::vector<Param> params;
  std::string expected;
};

// Each call gets fresh Variables, so no stored value carries over between cases.
std::expected<std::string, std::string> run(const std::string& input, std::vector<Param> params = {}) {
  Variables vars;
  return expand(input, params, vars);
}

// In ":+.3d" the sign counts toward the precision ("+05") while a plain ".3d" pads the digits
// alone ("-005"); with "#", width 10 covers the "0x" prefix too.
TEST(ParmExpand, ProducesTheDocumentedExpansions) {
  // Missing parameters read as 0, the 0 flag pads with spaces, %c emits only the low byte with 0
  // given as 0x80, %x and %o treat negatives as 32-bit unsigned, and + and * wrap, e.g. INT_MAX *
  // 2 gives -2.
  const std::vector<Case> cases = {
      {"\x1b[3%p1%dm", {2}, "\x1b[32m"},
      {"%p1%d", {}, "0"},
      {"%p1%.3d", {5}, "005"},
      {"%p1%.3d", {-5}, "-005"},
      {"%p1%:+.3d", {5}, "+05"},
      {"%p1%:+.3d", {-5}, "-05"},
      {"%p1% d", {5}, " 5"},
      {"%p1%02d", {5}, " 5"},
      {"%p1%:-4dX", {5}, "5   X"},
      {"%p1%4d", {5}, "   5"},
      {"%p1%#x", {255}, "0xff"},
      {"%p1%#X", {255}, "0XFF"},
      {"%p1%#x", {0}, "0"},
      {"%p1%#o", {8}, "010"},
      {"%p1%#o", {0}, "00"},
      {"%p1%x", {-1}, "ffffffff"},
      {"%p1%o", {-1}, "37777777777"},
      {"%p1%d", {INT_MIN}, "-2147483648"},
      {"%'A'%c", {}, "A"},
      {"%{65}%c", {}, "A"},
      {"%p1%c", {0}, "\x80"},
      {"%p1%c", {256 + 66}, "B"},
      {"%p1%p2%-%d", {7, 10}, "-3"},
      {"%p1%p2%/%d", {-7, 2}, "-3"},
      {"%p1%p2%m%d", {-7, 3}, "-1"},
      {"%p1%p2%*%d", {INT_MAX, 2}, "-2"},
      {"%p1%p2%+%d", {INT_MAX, 1}, "-2147483648"},
      {"%p1%p2%&%p1%p2%^%p1%p2%|%d%d%d", {12, 10}, "1468"},
      {"%p1%p2%=%p1%p2%<%p1%p2%>%d%d%d", {-1, 1}, "010"},
      {"%p1%p2%A%p1%p2%O%d%d", {-1, 1}, "10"},
      {"%p1%~%d", {0}, "-1"},
      {"%?%p1%tyes%eno%;", {1}, "yes"},
      {"%?%p1%tyes%eno%;", {-1}, "yes"},
      {"%?%p1%tyes%eno%;", {0}, "no"},
      {"%p1%!%d", {-1}, "1"},
      {"%p1%!%d", {3}, "0"},
      {"%i%p1%d%p2%d", {1, 2}, "23"},
      {"%p1%Pa%ga%d", {9}, "9"},
      {"%gZ%d", {}, "0"},
      {"%p9%d", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "9"},
      {"100%%", {}, "100%"},
      {"%{2147483647}%d", {}, "2147483647"},
      {"%p1%:#10.4x|", {255}, "    0x00ff|"},
      // Trailing and unfinished sequences are dropped silently.
      {"abc%", {}, "abc"},
      {"ab%{12", {}, "ab"},
      {"ab%:-", {}, "ab"},
      {"x%?%{0}%tskipped", {}, "x"},
  };
  // Several results print in pop order: for 12 and 10 the stack holds 8 (&), 6 (^) and 14 (|), so
  // three %d give "1468"; likewise =, < and > on -1 and 1 leave 0, 1, 0 and print "010".
  for (const Case& c : cases) {
    auto result = run(c.input, c.params);
    ASSERT_TRUE(result.has_value()) << c.input << ": " << result.error();
    EXPECT_EQ(*result, c.expected) << c.input;
  }
}

TEST(ParmExpand, RealColourCapabilities) {
  // The "setaf" of 256-colour terminals picks one of three forms.
  const std::string setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  // 1 is below 8, giving "3" then 1; 9 is below 16, giving "9" then 9 - 8 = 1; 100 takes the 38;5
  // form.
  EXPECT_EQ(run(setaf, {1}), "\x1b[31m");
  EXPECT_EQ(run(setaf, {9}), "\x1b[91m");
  EXPECT_EQ(run(setaf, {100}), "\x1b[38;5;100m");
  // An "sgr" with all nine parameters 0, as a reset uses it.
  const std::string sgr = "%?%p9%t\x1b(0%e\x1b(B%;\x1b[0%?%p6%t;1%;%?%p2%t;4%;%?%p1%p3%|%t;7%;m";
  // With no parameters all read 0: p9 false selects "\x1b(B", and none of the ;1, ;4 or ;7 parts
  // is added.
  EXPECT_EQ(run(sgr), "\x1b(B\x1b[0m");
  // p6 = 1 adds ";1" and p1 | p3 = 1 adds ";7".
  EXPECT_EQ(run(sgr, {1, 0, 0, 0, 0, 1}), "\x1b(B\x1b[0;1;7m");
}

TEST(ParmExpand, ConditionalsNestAndChain) {
  const std::string nested = "%?%p1%t%?%p2%tA%eB%;%eC%;.";
  EXPECT_EQ(run(nested, {1, 1}), "A.");
  EXPECT_EQ(run(nested, {1, 0}), "B.");
  // With p1 = 0 the whole inner conditional is skipped, whatever p2 is.
  EXPECT_EQ(run(nested, {0, 1}), "C.");
  EXPECT_EQ(run(nested, {0, 0}), "C.");
  // An inner conditional inside a skipped else-part is skipped whole.
  const std::string skipped_else = "%?%p1%tT%e%?%p2%tX%eY%;Z%;.";
  EXPECT_EQ(run(skipped_else, {1, 1}), "T.");
  // With p1 = 0 the else-part runs its own conditional, giving X, and then Z.
  EXPECT_EQ(run(skipped_else, {0, 1}), "XZ.");
  const std::string chain = "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;";
  // A %e followed by another test acts as else-if, so only the matching branch or the final else
  // is emitted.
  EXPECT_EQ(run(chain, {1}), "one");
  EXPECT_EQ(run(chain, {2}), "two");
  EXPECT_EQ(run(chain, {3}), "other");
}

TEST(ParmExpand, ReportsEachErrorMessage) {
  // %g% fails because % is not a variable letter, %{-1} shows a constant takes no sign, 2147483648
  // is one past INT_MAX, and the byte 0xE9 is reported as U+00E9 in UTF-8.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%d", "stack is empty"},
      {"%{1}%+", "stack is empty"},
      {"%!", "stack is empty"},
      {"%~", "stack is empty"},
      {"%t", "stack is empty"},
      {"%c", "stack is empty"},
      {"%Pa", "stack is empty"},
      {"%:5d", "stack is empty"},
      {"%l", "stack is empty"},
      {"%{1}%l", "a non-str was used with %l"},
      {"%z", "unrecognized format option z"},
      {"%\xe9", "unrecognized format option \xc3\xa9"},
      {"%p0", "bad param number"},
      {"%pa", "bad param number"},
      {"%{1}%P1", "bad variable name in %P"},
      {"%g%", "bad variable name in %g"},
      {"%'ab", "malformed character constant"},
      {"%{-1}", "bad int constant"},
      {"%{1a}", "bad int constant"},
      {"%{2147483648}", "int constant too large"},
      {"%:5.2.1d", "invalid format specifier"},
      {"%5-d", "invalid format specifier"},
      {"%.2#d", "invalid format specifier"},
      {"%:5c", "invalid format specifier"},
      {"%{1}%s", "non-number on stack with %s"},
      {"%{1}%:-5s", "non-number on stack with %s"},
      {"%99999999999999999999d", "format width overflow"},
      {"%.99999999999999999999d", "format precision overflow"},
  };
  for (const auto& [input, message] : cases) {
    auto result = run(input);
    ASSERT_FALSE(result.has_value()) << input << " gave " << *result;
    EXPECT_EQ(result.error(), message) << input;
  }
}

TEST(ParmExpand, FailsInsteadOfCrashingOnUndefinedArithmetic) {
  for (const std::string op : {"/", "m"}) {
    // Both / and m fail on a zero divisor and on INT_MIN by -1, whose quotient does not fit in an
    // int, while INT_MIN / 1 still succeeds.
    EXPECT_EQ(run("%p1%p2%" + op + "%d", {5, 0}).error(), "division by zero") << op;
    EXPECT_EQ(run("%p1%p2%" + op + "%d", {INT_MIN, -1}).error(), "division overflow") << op;
  }
  EXPECT_EQ(run("%p1%p2%/%d", {INT_MIN, 1}), "-2147483648");
}

TEST(ParmExpand, BoundsZeroFillWidthAndOutput) {
  // A precision of 65535 is accepted and gives 65535 digits; 65536 is refused.
  EXPECT_EQ(run("%p1%.65535d", {1})->size(), 65535u);
  EXPECT_EQ(run("%p1%.65536d", {1}).error(), "format precision too large");
  // A negative number needs one more character than the precision.
  EXPECT_EQ(run("%p1%.65535d", {-1}).error(), "format precision too large");
  EXPECT_EQ(run("%p1%.65534d", {-1})->size(), 65535u);
  EXPECT_EQ(run("%p1%#.65536o", {1})->size(), 65536u);
  // A precision that wraps back below the limit when one is added.
  EXPECT_EQ(run("%p1%.18446744073709551615d", {-1}).error(), "format precision too large");
  EXPECT_EQ(run("%p1%65535d", {1})->size(), 65535u);
  EXPECT_EQ(run("%p1%65536d", {1}).error(), "format width too large");
  std::string many;
  // Each piece is within the width limit, but 20 of them would give 1,200,000 characters, so the
  // total length check must fail.
  for (int i = 0; i < 20; ++i) many += "%p1%60000d";
  EXPECT_EQ(run(many, {1}).error(), "expansion too long");
}

TEST(ParmExpand, VariablesPersistInTheCallersSetAndSurviveErrors) {
  Variables vars;
  const std::vector<Param> params{7, 8};
  // Upper-case names go to static_vars and lower-case ones to dynamic_vars by letter index: A is
  // 0, B is 1, z is 25.
  ASSERT_TRUE(expand("%p1%PA%p2%Pz", params, vars).has_value());
  EXPECT_EQ(vars.static_vars[0], 7);
  EXPECT_EQ(vars.dynamic_vars[25], 8);
  // The second call reads both stored values from the same set: 7 + 8 = 15.
  EXPECT_EQ(expand("%gA%gz%+%d", {}, vars), "15");
  // The store before the failing %d is kept.
  EXPECT_FALSE(expand("%{3}%PB%d", {}, vars).has_value());
  EXPECT_EQ(vars.static_vars[1], 3);
}

TEST(ParmFormat, ConvertsWithFlags) {
  struct FormatCase {
    Param value;
    FormatOp op;
    Flags flags;
    std::string expected;
  };
  // Arguments follow the order of Flags' fields: width, precision, alt, left, sign, space.
  const auto flags = [](std::size_t width, std::size_t precision, bool alt, bool left, bool sign, bool space) {
    return Flags{width, precision, alt, left, sign, space};
  };
  // The space flag adds nothing to a negative number; with octal and precision 4 the alt flag adds
  // no further 0, since the digits already start with one; width never truncates, as 12345 in
  // width 3 shows.
  const std::vector<FormatCase> cases = {
      {0, FormatOp::Dec, Flags{}, "0"},
      {-42, FormatOp::Dec, flags(0, 0, false, false, false, true), "-42"},
      {42, FormatOp::Dec, flags(0, 3, false, false, false, true), " 042"},
      {42, FormatOp::Dec, flags(6, 3, false, false, true, false), "   +42"},
      {-42, FormatOp::Dec, flags(6, 4, false, true, true, false), "-042  "},
      {8, FormatOp::Oct, flags(0, 4, true, false, false, false), "0010"},
      {8, FormatOp::Oct, flags(0, 4, false, false, false, false), "0010"},
      {255, FormatOp::HexUpper, flags(0, 4, true, false, false, false), "0X00FF"},
      {-2, FormatOp::HexLower, flags(10, 0, false, true, false, false), "fffffffe  "},
      {12345, FormatOp::Dec, flags(3, 2, false, false, false, false), "12345"},
  };
  for (const FormatCase& c : cases) {
    auto result = format(c.value, c.op, c.flags);
    ASSERT_TRUE(result.has_value()) << c.expected << ": " << result.error();
    EXPECT_EQ(*result, c.expected);
  }
  // Str has no number conversion, so a number fails with the same message as %s in expand.
  EXPECT_EQ(format(1, FormatOp::Str, Flags{}).error(), "non-number on stack with %s");
}

TEST(ParmFormat, MapsConversionCharacters) {
  EXPECT_EQ(format_op_from_char('d'), FormatOp::Dec);
  EXPECT_EQ(format_op_from_char('o'), FormatOp::Oct);
  EXPECT_EQ(format_op_from_char('x'), FormatOp::HexLower);
  EXPECT_EQ(format_op_from_char('X'), FormatOp::HexUpper);
  EXPECT_EQ(format_op_from_char('s'), FormatOp::Str);
  // 'c' has no FormatOp.
  EXPECT_EQ(format_op_from_char('c'), std::nullopt);
}

}  // namespace
}  // namespace harness::term::terminfo::parm
