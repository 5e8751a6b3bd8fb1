// Descriptor operations: the padded name, the mode annotation, and which
// body kinds pad their names.
#include "harness/model/test_desc.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "harness/model/test_fn.hpp"

namespace harness::model {
namespace {

TestDesc named(std::string_view name) {
  TestDesc desc;
  desc.name = TestName::static_name(name);
  return desc;
}

// The column is a byte count, so names with multi-byte characters line up
// with what the console computed, not with what a terminal shows.
TEST(PaddedName, FillsUpToTheColumnInBytesOnlyWhenPaddedOnTheRight) {
  struct Case {
    std::string_view name;
    std::size_t column;
    NamePadMode mode;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 8, NamePadMode::OnRight, "abc     "},
      // "é" is two bytes, so "aé" already takes three of the eight.
      {"a\u00e9", 8, NamePadMode::OnRight, "a\u00e9     "},
      {"exactly8", 8, NamePadMode::OnRight, "exactly8"},
      {"longer_than_column", 8, NamePadMode::OnRight, "longer_than_column"},
      // Never truncated, never negative.
      {"", 3, NamePadMode::OnRight, "   "},
      {"abc", 0, NamePadMode::OnRight, "abc"},
      {"abc", 8, NamePadMode::None, "abc"},
      {"abc", 1000, NamePadMode::None, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.name << "\" column " << c.column);
    EXPECT_EQ(named(c.name).padded_name(c.column, c.mode), c.expected);
  }
}

TEST(PaddedName, UsesTheGivenModeNotTheNamesOwn) {
  // The formatters pass the name's own mode; the operation itself obeys
  // only its argument.
  TestDesc desc = named("ab");
  desc.name = desc.name.with_padding(NamePadMode::OnRight);
  EXPECT_EQ(desc.padded_name(4, NamePadMode::None), "ab");
  desc.name = desc.name.with_padding(NamePadMode::None);
  EXPECT_EQ(desc.padded_name(4, NamePadMode::OnRight), "ab  ");
}

// The rules overlap on purpose: a test may carry every flag, and the
// annotation must still be the single highest-ranked one.
TEST(TestMode, FirstMatchingRuleWins) {
  struct Case {
    const char* label;
    bool ignore;
    ShouldPanicMode should_panic;
    bool compile_fail;
    bool no_run;
    std::optional<std::string_view> expected;
  };
  const Case cases[] = {
      {"plain", false, ShouldPanicMode::no(), false, false, std::nullopt},
      {"everything but ignore", false, ShouldPanicMode::yes(), true, true, "should panic"},
      {"panic with message", false, ShouldPanicMode::with_message("boom"), false, false, "should panic"},
      {"ignored overrides all", true, ShouldPanicMode::yes(), true, true, std::nullopt},
      {"compile fail before compile", false, ShouldPanicMode::no(), true, true, "compile fail"},
      {"no run", false, ShouldPanicMode::no(), false, true, "compile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestDesc desc = named("t");
    desc.ignore = c.ignore;
    desc.should_panic = c.should_panic;
    desc.compile_fail = c.compile_fail;
    desc.no_run = c.no_run;
    EXPECT_EQ(desc.test_mode(), c.expected);
  }
}

// Bodies are never called here; only their kinds matter.
TestOutcome plain_test() { return {}; }
TestOutcome plain_bench(bench::Bencher&) { return {}; }

TEST(TestFnPadding, OnlyTheTwoBenchmarkKindsArePaddedAndCountAsBenchmarks) {
  struct Case {
    const char* label;
    TestFn fn;
    bool is_bench;
  };
  Case cases[] = {
      {"StaticTest", TestFn::static_test(plain_test), false},
      {"StaticBench", TestFn::static_bench(plain_bench), true},
      {"StaticBenchAsTest", TestFn::static_bench_as_test(plain_bench), false},
      {"DynamicTest", TestFn::dynamic_test([] { return TestOutcome(); }), false},
      {"DynamicBench", TestFn::dynamic_bench([](bench::Bencher&) { return TestOutcome(); }), true},
      {"DynamicBenchAsTest", TestFn::dynamic_bench_as_test([](bench::Bencher&) { return TestOutcome(); }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.fn.padding(), c.is_bench ? NamePadMode::OnRight : NamePadMode::None);
    EXPECT_EQ(c.fn.is_bench(), c.is_bench);
  }
}

// A descriptor copy must survive its original: events carry copies while
// the test that owns the original is still running.
TEST(TestDescCopy, DuplicatesOwnedNameText) {
  std::optional<TestDesc> original = named("");
  original->name = TestName::owned_name(std::string(40, 'x'));
  const TestDesc copy = *original;
  EXPECT_NE(copy.name.as_slice().data(), original->name.as_slice().data());
  original.reset();
  EXPECT_EQ(copy.name.as_slice(), std::string(40, 'x'));
}

}  // namespace
}  // namespace harness::model
