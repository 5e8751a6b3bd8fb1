// Matcher logic: what each matcher accepts, how it describes itself and the
// reason it gives for a value it rejects, on the cases that are easy to get
// wrong (pairing in any order, text held by pointers, mixed signs, NaN,
// ranges without size(), reasons nested in reasons).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/check/matchers.hpp"

namespace harness::matchers {
namespace {

// The three things a matcher yields for one value. The defaulted == compares all three, so one
// EXPECT_EQ catches a wrong verdict, a wrong description or a wrong reason.
struct Outcome {
  bool matched;
  std::string description;
  std::string reason;
  bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print both Outcomes
// when an EXPECT_EQ on them fails. It joins the fields with " | " so that all three are visible.
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << (o.matched ? "matched" : "rejected") << " | " << o.description << " | " << o.reason;
}

// Turns `given` (a matcher or a plain value such as 2 or "abc") into a matcher for T through
// detail::matcher_ref, and runs it once. The explanation is asked for only on rejection, so the
// reason of every matching Outcome is the empty string.
template <class T, class X>
Outcome outcome(const T& value, const X& given) {
  // Binding to a const reference also keeps a returned temporary alive for the three calls below.
  const auto& matcher = detail::matcher_ref<T>(given);
  const bool matched = matcher.match(value);
  return {matched, matcher.describe(), matched ? std::string() : detail::explain_of(matcher, value)};
}

// One table row: a label and the computed and expected Outcomes.
struct Case {
  const char* name;
  Outcome actual;
  Outcome expected;
};

// EXPECT_EQ is non-fatal, so every row is checked even after one fails. The label is streamed into
// the failure so that the failing row can be named.
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// A range with begin() and end() only: its size is counted.
struct Span {
  const int* first;
  const int* last;
  // Span has begin() and end() but no size(), so a matcher that needs the length has to walk the
  // range. For example, {values, values + 3} counts as 3 elements.
  const int* begin() const { return first; }
  const int* end() const { return last; }
};

// Each matcher in unordered_elements_are must take a different element. A size mismatch is
// reported before any pairing is tried, as in the "count" row, which has 2 elements against 1
// matcher.
TEST(Matchers, UnorderedElementsArePairsOneToOne) {
  const std::vector<int> two_three{2, 3};
  const std::vector<int> ones{1, 1};
  const std::vector<int> mixed{1, 1, 2};
  // In "one element for two", both 1s fit only the matcher 1, so the element at index 1 is left
  // over and the reason lists the unused matchers, {2}. In "left over", lt(2) takes the first 1
  // and ge(2) takes the 2. The second 1 fits only gt(5), so index 1 is reported against {greater
  // than 5}.
  check_cases({
      // gt(1) takes 2 first; 3 must then move it over to reach the end.
      {"augmenting", outcome(two_three, unordered_elements_are(gt(1), 2)),
       {true, "elements are {greater than 1, 2} in any order", ""}},
      {"duplicates", outcome(mixed, unordered_elements_are(1, 2, 1)),
       {true, "elements are {1, 2, 1} in any order", ""}},
      {"one element for two", outcome(ones, unordered_elements_are(1, 2)),
       {false, "elements are {1, 2} in any order", "element 1 is 1, expected one of {2}"}},
      {"left over", outcome(mixed, unordered_elements_are(lt(2), gt(5), ge(2))),
       {false, "elements are {less than 2, greater than 5, greater than or equal to 2} in any order",
        "element 1 is 1, expected one of {greater than 5}"}},
      {"count", outcome(ones, unordered_elements_are(1)),
       {false, "elements are {1} in any order", "has 2 elements, expected 1"}},
      {"empty", outcome(std::vector<int>(), unordered_elements_are()), {true, "elements are {} in any order", ""}},
  });
}

// Text is compared by its characters, whether it is held by a pointer, a string_view, a
// std::string or a literal. A null const char* is a value of its own: it differs from "" and
// equals only another null. None of these rejections gives a reason.
TEST(Matchers, TextComparesAsTextWhateverHoldsIt) {
  char buffer[] = "abc";
  const char* pointer = buffer;  // not the literal's address
  // A typed null pointer rather than the nullptr literal, so equals(null) builds a matcher on
  // const char*. It describes itself as nullptr.
  const char* null = nullptr;
  check_cases({
      {"pointer to same text", outcome(pointer, equals("abc")), {true, "equal to \"abc\"", ""}},
      {"view and literal", outcome(std::string_view("abc"), "abc"), {true, "equal to \"abc\"", ""}},
      {"null is not empty", outcome(null, equals("")), {false, "equal to \"\"", ""}},
      {"null equals null", outcome(null, equals(null)), {true, "equal to nullptr", ""}},
      {"ordered as text", outcome(std::string("abd"), gt(pointer)), {true, "greater than \"abc\"", ""}},
      {"regex is whole", outcome(std::string("ab"), matches_regex("a")), {false, "matches regex \"a\"", ""}},
      {"regex", outcome("ab", matches_regex("a.")), {true, "matches regex \"a.\"", ""}},
      {"substring", outcome(pointer, contains_substring("bc")), {true, "contains substring \"bc\"", ""}},
      {"suffix", outcome(pointer, ends_with("ab")), {false, "ends with \"ab\"", ""}},
  });
}

// A value that happens to describe itself, given where a matcher goes.
struct Order {
  int id;
  // The member is named describe, yet Order is still used as a plain value. The rows below accept
  // or reject purely by the defaulted ==.
  std::string describe() const { return "order " + std::to_string(id); }
  bool operator==(const Order&) const = default;
};

TEST(Matchers, AValueWithDescribeIsStillAValue) {
  EXPECT_TRUE(outcome(Order{1}, Order{1}).matched);
  EXPECT_FALSE(outcome(Order{1}, Order{2}).matched);
}

TEST(Matchers, InvalidRegexRejectsWithTheReason) {
  // "(" has an unbalanced parenthesis, so the pattern itself cannot be built. The matcher then
  // rejects the value and does not throw.
  const Outcome o = outcome(std::string("("), matches_regex("("));
  EXPECT_FALSE(o.matched);
  // Only the prefix is fixed; the text after it is not checked.
  EXPECT_TRUE(o.reason.starts_with("not a valid regex: ")) << o.reason;
}

// Numbers compare as the same comparison written in C++ would: -1 meets an
// unsigned operand as its converted value, as in the checks.
TEST(Matchers, NumbersCompareAsCppDoes) {
  const std::vector<int> two{1, 2};
  // A NaN compares false with everything, so even a tolerance of 1e300 rejects it. The difference
  // is reported as nan.
  const double nan = std::nan("");
  // For "-1 is not below 0u", the usual arithmetic conversions turn -1 into the unsigned
  // 4294967295, which is not less than 0, and the reason says so. For within_rel, the difference
  // is divided by the larger magnitude: for 120 and 100 that is 20/120 = 0.1666…, which is too
  // far. For 100 and 110 it is 10/110 either way round, so the check is symmetric. For "abs edge",
  // |1.5 - 1| equals the tolerance 0.5 and is accepted. Two infinities give inf - inf = nan and
  // are rejected.
  check_cases({
      {"-1 is UINT_MAX", outcome(-1, equals(4294967295u)), {true, "equal to 4294967295", ""}},
      {"-1 is not below 0u", outcome(-1, lt(0u)),
       {false, "less than 0", "-1 was compared as 4294967295 (converted to unsigned int)"}},
      {"-1 below 0", outcome(-1, lt(0)), {true, "less than 0", ""}},
      {"size against int", outcome(two, size_is(2)), {true, "size is 2", ""}},
      {"rel is symmetric", outcome(100, within_rel(110, 0.1)), {true, "within relative 0.1 of 110", ""}},
      {"rel other way", outcome(110, within_rel(100, 0.1)), {true, "within relative 0.1 of 100", ""}},
      {"rel of zero", outcome(0.0, within_rel(0, 0.1)), {true, "within relative 0.1 of 0", ""}},
      {"rel too far", outcome(120, within_rel(100, 0.1)),
       {false, "within relative 0.1 of 100", "differs by 20, relative 0.16666666666666666"}},
      {"abs edge", outcome(1.5, within_abs(1, 0.5)), {true, "within 0.5 of 1", ""}},
      {"nan", outcome(nan, within_abs(0, 1e300)), {false, "within 1e+300 of 0", "differs by nan"}},
      {"infinities", outcome(INFINITY, within_rel(INFINITY, 0.1)),
       {false, "within relative 0.1 of inf", "differs by nan, relative nan"}},
  });
}

TEST(Matchers, RangesWithoutSizeAreCounted) {
  const int values[] = {1, 2, 3};
  // A Span over all three values; Span{values, values} below is the empty range.
  const Span span{values, values + 3};
  // Element indices start at 0, so each(lt(3)) on {1, 2, 3} stops at index 2, whose value is 3.
  // The plain array is matched as a range just as Span is.
  check_cases({
      {"elements", outcome(span, elements_are(1, 2, 3)), {true, "elements are {1, 2, 3}", ""}},
      {"count", outcome(span, elements_are(1, 2)), {false, "elements are {1, 2}", "has 3 elements, expected 2"}},
      {"size", outcome(span, size_is(gt(3))), {false, "size is greater than 3", "size is 3"}},
      {"empty", outcome(Span{values, values}, is_empty()), {true, "empty", ""}},
      {"array", outcome(values, each(lt(3))), {false, "each less than 3", "element 2 is 3"}},
  });
}

TEST(Matchers, ReasonsOfPartsAreKept) {
  const std::vector<std::vector<int>> nested{{1, 2}, {3}};
  const std::vector<std::string> words{"ab", "cd"};
  // A part's own reason is appended after ": ", as in "…expected elements are {3, 4}: has 1
  // element, expected 2". In all_of, lt(3) is reported before lt(4) is. If the failing part gives
  // a reason, that reason is passed up in place of "not …". not_ puts a compound description in
  // parentheses. In the long strings, indices 0 to 29 are 'a', so the first difference is at byte
  // 30.
  check_cases({
      {"nested elements", outcome(nested, elements_are(elements_are(1, 2), elements_are(3, 4))),
       {false, "elements are {elements are {1, 2}, elements are {3, 4}}",
        "element 1 is {3}, expected elements are {3, 4}: has 1 element, expected 2"}},
      {"all_of names the failing part", outcome(5, all_of(gt(0), lt(3), lt(4))),
       {false, "greater than 0 and less than 3 and less than 4", "not less than 3"}},
      {"all_of keeps the part's reason", outcome(words, all_of(size_is(2), each(starts_with("a")))),
       {false, "size is 2 and each starts with \"a\"", "element 1 is \"cd\""}},
      {"not brackets compounds", outcome(1, not_(any_of(1, 2))),
       {false, "not (equal to 1 or equal to 2)", ""}},
      {"long strings", outcome(std::string(30, 'a') + "x", equals(std::string(30, 'a') + "y")),
       {false, "equal to \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaay\"", "first difference at byte 30: \"x\" vs \"y\""}},
  });
}

TEST(Matchers, HoldersSayWhatTheyHold) {
  // A const unique_ptr cannot be copied; outcome takes its value by const reference, so the
  // pointer stays owned here.
  const auto four = std::make_unique<int>(4);
  const auto list = std::make_shared<std::vector<int>>(std::vector<int>{1});
  const int* null = nullptr;
  // pointee on a null raw pointer reports "is null". has_value accepts an optional or a pointer.
  // With no argument it describes itself as "has a value", and with one as "has value X".
  check_cases({
      {"unique_ptr", outcome(four, pointee(4)), {true, "points to 4", ""}},
      {"unique_ptr mismatch", outcome(four, pointee(5)), {false, "points to 5", "points to 4"}},
      {"shared_ptr reason", outcome(list, pointee(elements_are(1, 2))),
       {false, "points to elements are {1, 2}", "points to {1}: has 1 element, expected 2"}},
      {"raw null", outcome(null, pointee(4)), {false, "points to 4", "is null"}},
      {"optional", outcome(std::optional<int>(3), has_value(gt(2))), {true, "has value greater than 2", ""}},
      {"nullopt", outcome(std::optional<int>(), has_value()), {false, "has a value", "has no value"}},
      {"pointer has a value", outcome(four, has_value(4)), {true, "has value 4", ""}},
      {"null has none", outcome(null, has_value()), {false, "has a value", "is null"}},
  });
}

}  // namespace
}  // namespace harness::matchers
