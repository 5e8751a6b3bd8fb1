// The layer's --gtest_filter matcher, on a table of filters and names; each
// row is also asked of GoogleTest's own matcher (when its sources are
// installed), so the table cannot drift from what GoogleTest selects.
#include "harness/gtest_layer/filter.hpp"

#include <gtest/gtest.h>

#include <string>

#if HARNESS_GTEST_SOURCES
#include "src/gtest-internal-inl.h"
#endif

namespace {

struct Row {
  const char* filter;
  const char* name;  // Suite.Name
  bool selected;
};

// What GoogleTest's own run would select.
bool googletest_selects(const std::string& filter, const std::string& name) {
#if HARNESS_GTEST_SOURCES
  const std::string saved = GTEST_FLAG_GET(filter);
  GTEST_FLAG_SET(filter, filter);
  const std::size_t dot = name.find('.');
  const bool selected =
      testing::internal::UnitTestOptions::FilterMatchesTest(name.substr(0, dot), name.substr(dot + 1));
  GTEST_FLAG_SET(filter, saved);
  return selected;
#else
  return harness::gtest_layer::filter_matches(filter, name);
#endif
}

void check_rows(std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(harness::gtest_layer::filter_matches(row.filter, row.name), row.selected)
        << "filter \"" << row.filter << "\", test " << row.name;
    EXPECT_EQ(googletest_selects(row.filter, row.name), row.selected)
        << "GoogleTest disagrees with the table: filter \"" << row.filter << "\", test " << row.name;
  }
}

TEST(FilterMatches, TakesWholeNamesLiterally) {
  check_rows({
      {"Stack.Push", "Stack.Push", true},
      {"Stack.Push", "Stack.PushTwice", false},
      {"Stack.Push", "Stack.Pus", false},
      {"Stack.Push", "MyStack.Push", false},
      {"Stack.Push", "stack.push", false},
  });
}

TEST(FilterMatches, StarMatchesAnyRunAndQuestionMarkOneCharacter) {
  check_rows({
      {"*", "Stack.Push", true},
      {"Stack.*", "Stack.Push", true},
      {"Stack.*", "Stack.", true},
      {"Stack.*", "Stacks.Push", false},
      {"*.Push", "Queue.Push", true},
      {"*Push*", "Stack.PushTwice", true},
      {"?tack.Push", "Stack.Push", true},
      {"Stack.Pus?", "Stack.Push", true},
      {"Stack.Push?", "Stack.Push", false},
      {"Stack.????", "Stack.Push", true},
      {"Stack.???", "Stack.Push", false},
      // Backtracking: the first 'B' the star could stop at is the wrong one.
      {"A*B*C", "AxBxBxC", true},
      {"A*B*C", "AxBxBx", false},
      {"*a*a*a", "aaaa", true},
      {"*a*a*a", "aab", false},
      {"**", "Stack.Push", true},
      // Parameterised and typed tests: slashes and digits are plain text.
      {"*/Ports.*/1", "Common/Ports.AreValid/1", true},
      {"*/Ports.*/1", "Common/Ports.AreValid/10", false},
      {"Stacks/*.HoldOne", "Stacks/0.HoldOne", true},
  });
}

TEST(FilterMatches, ColonSeparatesAlternatives) {
  check_rows({
      {"Stack.*:Queue.*", "Queue.Pop", true},
      {"Stack.*:Queue.*", "Stack.Pop", true},
      {"Stack.*:Queue.*", "Deque.Pop", false},
      {"A.x:B.y:C.z", "C.z", true},
      // An empty alternative selects nothing.
      {"Stack.Push:", "Stack.Push", true},
      {"Stack.Push:", "Queue.Push", false},
      {":", "Stack.Push", false},
  });
}

TEST(FilterMatches, DashStartsNegativePatterns) {
  check_rows({
      {"-Slow.*", "Slow.Sort", false},
      {"-Slow.*", "Fast.Sort", true},
      {"Sort.*-Sort.Huge", "Sort.Small", true},
      {"Sort.*-Sort.Huge", "Sort.Huge", false},
      {"Sort.*-Sort.Huge:*Flaky*", "Sort.FlakyOnce", false},
      {"Sort.*-Sort.Huge:*Flaky*", "Sort.Small", true},
      {"Sort.*:Map.*-*Huge", "Map.Huge", false},
      {"Sort.*:Map.*-*Huge", "Map.Tiny", true},
      // Only the first dash splits: the rest belongs to the negative pattern.
      {"*-A.*-B", "A.x", true},
      {"*-A.*-B", "A.x-B", false},
      // Nothing after the dash takes nothing away.
      {"-", "Stack.Push", true},
      {"Stack.*-", "Stack.Push", true},
  });
}

TEST(FilterMatches, EmptyFilterSelectsNothing) {
  check_rows({
      {"", "Stack.Push", false},
      {"", "A.B", false},
  });
}

}  // namespace
