// Assertion macros: the failure message names the expression and shows both
// values; passing assertions evaluate each operand once and do nothing else.
#include "harness/entry/assert.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/platform/panic.hpp"

namespace harness::entry {
namespace {

// The fixture installs a hook that does nothing, so failing assertions print no report during the
// test; TearDown removes it again, discarding the hook that take_hook returns.
class Assert : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_hook([](const platform::PanicInfo&) {}); }
  void TearDown() override { (void)platform::take_hook(); }

  // The message of the panic `body` raises; empty when it does not panic.
  static std::string message_of(const std::function<void()>& body) {
    // A failing assertion throws platform::Panic, and its message is returned; a body that returns
    // normally yields "", which is what the passing cases compare against.
    try {
      body();
    } catch (const platform::Panic& panic) {
      return panic.message();
    }
    return "";
  }
};

// Comparable but not printable.
struct Opaque {
  // It has == but no output operator, so the message shows <value> for both sides.
  int value;
  bool operator==(const Opaque&) const = default;
};

TEST_F(Assert, ComparisonFailuresShowTheExpressionAndBothValues) {
  struct Case {
    const char* label;
    std::function<void()> body;
    std::string message;
  };
  const int one = 1;
  const std::string text = "x";
  const bool flag = false;
  // A null C string is printed as nullptr rather than being read as text.
  const char* null_text = nullptr;
  // In the mixed-sign case, -1 becomes 4294967295 as a 32-bit unsigned int, so -1 < 1u is false
  // and the assertion fails; the note explains this conversion.
  const std::vector<Case> cases = {
      {"integers", [&] { HARNESS_ASSERT_EQ(one, 1 + 1); }, "assertion failed: one == 1 + 1\n  left: 1\n right: 2"},
      {"texts are quoted", [&] { HARNESS_ASSERT_EQ(text, "y"); },
       "assertion failed: text == \"y\"\n  left: \"x\"\n right: \"y\""},
      {"booleans", [&] { HARNESS_ASSERT_EQ(flag, true); },
       "assertion failed: flag == true\n  left: false\n right: true"},
      {"unprintable values", [&] { HARNESS_ASSERT_EQ(Opaque{1}, Opaque{2}); },
       "assertion failed: Opaque{1} == Opaque{2}\n  left: <value>\n right: <value>"},
      {"null C text", [&] { HARNESS_ASSERT_EQ(null_text, "a"); },
       "assertion failed: null_text == \"a\"\n  left: nullptr\n right: \"a\""},
      {"not equal", [&] { HARNESS_ASSERT_NE(one, 1); }, "assertion failed: one != 1\n  left: 1\n right: 1"},
      {"less than", [&] { HARNESS_ASSERT_LT(one, 0); }, "assertion failed: one < 0\n  left: 1\n right: 0"},
      {"less or equal", [&] { HARNESS_ASSERT_LE(one, 0); }, "assertion failed: one <= 0\n  left: 1\n right: 0"},
      {"condition", [&] { HARNESS_ASSERT(one > 2); }, "assertion failed: one > 2"},
      {"mixed signs, as C++ compares them", [&] { HARNESS_ASSERT_LT(-one, 1u); },
       "assertion failed: -one < 1u\n  left: -1\n right: 1\n  note: -1 was compared as 4294967295 (converted to "
       "unsigned int)"},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.body), c.message) << c.label;
}

TEST_F(Assert, TheFailureIsLocatedAtTheAssertion) {
  std::uint32_t line = 0;
  try {
    // Set to the next line so that it equals the line of the assertion, which the panic's location
    // must report rather than a line inside the macro.
    line = __LINE__ + 1;
    HARNESS_ASSERT_EQ(1, 2);
  } catch (const platform::Panic& panic) {
    EXPECT_EQ(panic.location().line, line);
    EXPECT_TRUE(panic.location().file.ends_with("assert_test.cpp")) << panic.location().file;
    return;
  }
  // Reached only when the assertion did not throw.
  ADD_FAILURE() << "no panic";
}

// Operands with side effects must not run twice for the message.
TEST_F(Assert, PassingAssertionsEvaluateEachOperandOnce) {
  int calls = 0;
  // next returns 1, 2, 3 in turn, so each assertion passes only if its operand runs exactly once;
  // a second evaluation would change the count checked below.
  const auto next = [&calls] { return ++calls; };
  EXPECT_EQ(message_of([&] {
              HARNESS_ASSERT_EQ(next(), 1);
              HARNESS_ASSERT_LT(next(), 3);
              HARNESS_ASSERT(next() == 3);
            }),
            "");
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace harness::entry
