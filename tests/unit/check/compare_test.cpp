// A check's verdict is the verdict of its expression in plain C++: every
// case below is evaluated by the decomposed check, by the named comparison
// (_EQ, _LT, ...) and as written, and the three must agree. Each case names
// the outcome the table expects, so both outcomes are covered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "harness/check/decompose.hpp"

namespace harness::check {
namespace {

// Values through a call, so that no compiler folds a comparison of constants.
template <class T>
T v(T value) {
  return value;
}

enum Signed { kMinusOne = -1, kZero = 0 };
enum Unsigned : unsigned { kBig = 4294967295u };
enum class Scoped { a, b };

constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

template <class A, class B>
bool named(std::string_view op, const A& a, const B& b) {
  if (op == "==") return detail::compare_eq(a, b).value;
  if (op == "!=") return detail::compare_ne(a, b).value;
  if (op == "<") return detail::compare_lt(a, b).value;
  if (op == "<=") return detail::compare_le(a, b).value;
  if (op == ">") return detail::compare_gt(a, b).value;
  return detail::compare_ge(a, b).value;
}

struct Case {
  const char* text;
  bool decomposed;
  bool named;
  bool plain;
  bool expected;
};

// The test file writes the comparisons too, with the warnings a user would
// see for them.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wsign-compare"
#pragma clang diagnostic ignored "-Wparentheses"
#else
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wparentheses"
#endif

#define CASE(A, OP, B, EXPECTED)                                                                        \
  Case {                                                                                                \
    #A " " #OP " " #B, detail::value_of(detail::Decomposer() <= A OP B), named(#OP, A, B),              \
        static_cast<bool>(A OP B), EXPECTED                                                             \
  }

TEST(Compare, VerdictsAreThoseOfTheExpressionInCpp) {
  const Case cases[] = {
      // Mixed signs: the signed operand converts to the unsigned type.
      CASE(v(-1), ==, v(1u), false),
      CASE(v(-1), <, v(1u), false),
      CASE(v(-1), >, v(1u), true),
      CASE(v(-1), ==, v(4294967295u), true),
      CASE(v(npos), !=, v(-1), false),
      CASE(v(std::size_t{3}), !=, v(-1), true),
      CASE(v(std::size_t{2}), ==, v(2), true),
      CASE(v(-5LL), <=, v(0ULL), false),
      CASE(v(3u), >=, v(-2), false),
      // Mixed widths: small types promote to int, a wider signed type holds
      // every value of a narrower unsigned one, equal widths go unsigned.
      CASE(v(std::uint8_t{200}), ==, v(std::int8_t{-56}), false),
      CASE(v(std::uint16_t{65535}), ==, v(-1), false),
      CASE(v(std::uint16_t{1}), >, v(-1), true),
      CASE(v(std::int64_t{-1}), <, v(std::uint32_t{1}), true),
      CASE(v(-1LL), <, v(1UL), false),
      CASE(v(std::uint32_t{4294967295u}), ==, v(std::int64_t{-1}), false),
      // Characters.
      CASE(v('a'), ==, v(97u), true),
      CASE(v(static_cast<signed char>(-1)), ==, v(255u), false),
      CASE(v(static_cast<signed char>(-1)), ==, v(4294967295u), true),
      CASE(v(static_cast<unsigned char>(255)), ==, v(static_cast<signed char>(-1)), false),
      CASE(v(u'x'), <, v(-1), false),
      // Booleans promote to 0 and 1.
      CASE(v(true), ==, v(1), true),
      CASE(v(true), ==, v(2), false),
      CASE(v(false), <, v(1u), true),
      CASE(v(true), !=, v(-1), true),
      // Enumerations: unscoped ones promote like their underlying type.
      CASE(v(kMinusOne), <, v(1u), false),
      CASE(v(kMinusOne), <, v(1), true),
      CASE(v(kBig), ==, v(-1), true),
      CASE(v(kZero), ==, v(0u), true),
      CASE(v(Scoped::a), ==, v(Scoped::b), false),
      CASE(v(Scoped::a), <, v(Scoped::b), true),
      // Floating point: integers convert to the floating type.
      CASE(v(-1), <, v(1.0f), true),
      CASE(v(0.1 + 0.2), ==, v(0.3), false),
      CASE(v(0.5f), ==, v(0.5), true),
      CASE(v(-1), ==, v(4294967295.0), false),
      CASE(v(std::numeric_limits<double>::quiet_NaN()), ==, v(std::numeric_limits<double>::quiet_NaN()), false),
      CASE(v(std::numeric_limits<double>::quiet_NaN()), !=, v(1.0), true),
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.plain, c.expected) << c.text << " (the table is wrong)";
    EXPECT_EQ(c.decomposed, c.plain) << c.text;
    EXPECT_EQ(c.named, c.plain) << c.text;
  }
}

// The failure's text: the values as the operands hold them, and a note for
// each value that mixed signs changed.
TEST(Compare, AFailureSaysWhenMixedSignsChangedAValue) {
  struct Note {
    const char* text;
    std::string shown;
    std::string expected;
  };
  const Note notes[] = {
      {"-1 == 1u", detail::values_of(detail::compare_eq(v(-1), v(1u))),
       "with: -1 == 1\n  note: -1 was compared as 4294967295 (converted to unsigned int)"},
      {"npos != -1", detail::values_of(detail::compare_ne(v(npos), v(-1))),
       "with: 18446744073709551615 != -1\n  note: -1 was compared as 18446744073709551615 (converted to unsigned long)"},
      {"-1LL < 1UL", detail::values_of(detail::compare_lt(v(-1LL), v(1UL))),
       "with: -1 < 1\n  note: -1 was compared as 18446744073709551615 (converted to unsigned long long)"},
      {"signed char -1 == 255u", detail::values_of(detail::compare_eq(v(static_cast<signed char>(-1)), v(255u))),
       "with: -1 == 255\n  note: -1 was compared as 4294967295 (converted to unsigned int)"},
      {"enum -1 < 1u", detail::values_of(detail::compare_lt(v(kMinusOne), v(1u))),
       "with: -1 < 1\n  note: -1 was compared as 4294967295 (converted to unsigned int)"},
      {"unchanged: 2u == 3", detail::values_of(detail::compare_eq(v(2u), v(3))), "with: 2 == 3"},
      {"promoted to int: uint8 200 == int8 -56",
       detail::values_of(detail::compare_eq(v(std::uint8_t{200}), v(std::int8_t{-56}))), "with: 200 == -56"},
      {"wider signed: int64 -1 > uint32 1",
       detail::values_of(detail::compare_gt(v(std::int64_t{-1}), v(std::uint32_t{1}))), "with: -1 > 1"},
      {"bool", detail::values_of(detail::compare_eq(v(true), v(2u))), "with: true == 2"},
      {"floating", detail::values_of(detail::compare_eq(v(-1), v(1.0))), "with: -1 == 1"},
  };
  for (const Note& n : notes) EXPECT_EQ(n.shown, n.expected) << n.text;
}

// Operands as the test's code has them: what is not const calls operators
// and conversions that are not const, a right operand can be bound to a
// non-const reference, a move-only temporary is a condition, and a
// bit-field (to which no reference binds) is an operand on either side.
struct Both {
  bool operator==(int) { return true; }
  bool operator==(int) const { return false; }
};

class MoveOnly {
 public:
  explicit MoveOnly(int value) : value_(value) {}
  MoveOnly(MoveOnly&&) = default;
  MoveOnly(const MoveOnly&) = delete;
  explicit operator bool() { return value_ == 42; }  // not const

 private:
  int value_;
};

struct IntRef {
  int* p;
  IntRef(int& i) : p(&i) {}  // NOLINT: converts, but only from a non-const int
};

struct Holder {
  int i;
  bool operator==(IntRef r) const { return i == *r.p; }
};

struct Bits {
  unsigned low : 3;
  int high : 5;
  Scoped which : 2;
};

TEST(Compare, OperandsKeepTheirConstnessAndBitFieldsAreValues) {
  Both both;
  const Both const_both{};
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= both == 1));
  EXPECT_FALSE(detail::value_of(detail::Decomposer() <= const_both == 1));
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= MoveOnly(42)));
  MoveOnly zero(0);
  EXPECT_FALSE(detail::value_of(detail::Decomposer() <= zero));
  int eight = 8;
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= Holder{8} == eight));
  EXPECT_FALSE(detail::value_of(detail::Decomposer() <= Holder{9} == eight));

  Bits bits{5, -3, Scoped::b};
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= bits.low == 5u));
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= -3 == bits.high));
  EXPECT_FALSE(detail::value_of(detail::Decomposer() <= bits.high > bits.high));
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= bits.which == Scoped::b));
  EXPECT_EQ(detail::values_of(detail::Decomposer() <= bits.low == 6u), "with: 5 == 6");
  EXPECT_EQ(detail::values_of(detail::Decomposer() <= bits.high), "with: -3");
}

// `p == NULL` and `p != 0` are comparisons with the null pointer in C++; a
// check sees the number and compares it as an address.
TEST(Compare, APointerAgainstNullOrZeroIsANullPointerTest) {
  int x = 1;
  int* const p = &x;
  const char* const none = nullptr;
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= p != NULL));
  EXPECT_FALSE(detail::value_of(detail::Decomposer() <= p == 0));
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= 0 == none));
  EXPECT_FALSE(detail::value_of(detail::Decomposer() <= 0L != none));
  EXPECT_TRUE(detail::compare_eq(none, NULL).value);
  EXPECT_TRUE(detail::compare_ne(p, 0).value);
  EXPECT_EQ(detail::values_of(detail::Decomposer() <= none != 0), "with: nullptr != 0");
}

// `a & b`, `a | b` and `a ^ b` are conditions as in C++, parsed as C++
// parses them: `6 & 2 == 2` is `6 & (2 == 2)`, which is 0.
TEST(Compare, BitwiseOperatorsAreConditionsAsInCpp) {
  const int six = v(6);
  const int two = v(2);
  const unsigned one = v(1u);
  EXPECT_FALSE(detail::value_of(detail::Decomposer() <= six & one));
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= six & two));
  EXPECT_TRUE(detail::value_of(detail::Decomposer() <= six | 0));
  EXPECT_FALSE(detail::value_of(detail::Decomposer() <= six ^ six));
  EXPECT_EQ(detail::value_of(detail::Decomposer() <= six & two == 2), static_cast<bool>(six & two == 2));
  EXPECT_EQ(detail::values_of(detail::Decomposer() <= six & one), "with: 6 & 1");
  EXPECT_EQ(detail::values_of(detail::Decomposer() <= v(-1) & 0u), "with: -1 & 0");
}

}  // namespace
}  // namespace harness::check
