// Filtering passes, benchmark conversion and the numbering of a run's lists.
#include "harness/selection/filter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "harness/bench/bencher.hpp"

namespace harness::selection {
namespace {

using model::ShouldPanicMode;
using model::TestFn;
using Kind = model::TestFn::Kind;

// Builds test lists from named entries, by default static tests whose body pass returns an empty
// outcome, and checks filter_tests, convert_benchmarks_to_tests and make_filtered_tests. The
// helpers set one descriptor field on top of make, either ignore or a should_panic mode, and
// names() reads back the kept order. filter_tests is checked for substring and exact matching of
// filters and skips, for dropping tests that expect a panic, for the three ignore modes, and for
// keeping each dynamic body with its own descriptor; make_filtered_tests is checked for giving
// benchmarks their own list and for ids numbered across both lists.
model::TestOutcome pass() { return {}; }
// A benchmark body that ignores its Bencher; its address is compared after conversion.
model::TestOutcome measure(bench::Bencher&) { return {}; }

// The name becomes an owned TestName, and the rest of the descriptor keeps its defaults.
TestDescAndFn make(std::string name, TestFn fn = TestFn::static_test(pass)) {
  TestDescAndFn test{model::TestDesc{}, std::move(fn)};
  test.desc.name = model::TestName::owned_name(std::move(name));
  return test;
}

TestDescAndFn ignored(std::string name) {
  TestDescAndFn test = make(std::move(name));
  test.desc.ignore = true;
  return test;
}

TestDescAndFn should_panic(std::string name, ShouldPanicMode mode) {
  TestDescAndFn test = make(std::move(name));
  test.desc.should_panic = mode;
  return test;
}

std::vector<TestDescAndFn> list_of(std::initializer_list<const char*> names) {
  std::vector<TestDescAndFn> tests;
  for (const char* name : names) tests.push_back(make(name));
  return tests;
}

std::vector<std::string> names(const std::vector<TestDescAndFn>& tests) {
  std::vector<std::string> out;
  for (const auto& test : tests) out.emplace_back(test.desc.name.as_slice());
  return out;
}

TEST(FilterTests, FiltersAndSkipsMatchBySubstringOrExactlyInOrder) {
  struct Case {
    std::vector<std::string> filters;
    std::vector<std::string> skip;
    bool exact;
    std::vector<std::string> kept;
  };
  // Traced: without exact, a name is kept if it contains any filter; with exact it must equal one,
  // so only foo passes. Skips follow the same rule, which is why an exact skip of foo still keeps
  // a::foo::b and foobar. In the last case ba keeps bar and baz, and then r and z drop both.
  const Case cases[] = {
      {{}, {}, false, {"foo", "a::foo::b", "bar", "foobar", "Foo", "baz"}},
      {{"foo", "bar"}, {}, false, {"foo", "a::foo::b", "bar", "foobar"}},
      {{"foo"}, {}, true, {"foo"}},
      // Case-sensitive; an empty filter matches everything, but not exactly.
      {{"Fo"}, {}, false, {"Foo"}},
      {{""}, {}, false, {"foo", "a::foo::b", "bar", "foobar", "Foo", "baz"}},
      {{""}, {}, true, {}},
      {{}, {"foo"}, false, {"bar", "Foo", "baz"}},
      {{}, {"foo"}, true, {"a::foo::b", "bar", "foobar", "Foo", "baz"}},
      // Skips apply after filters: a name matched by both is dropped.
      {{"foo"}, {"bar"}, false, {"foo", "a::foo::b"}},
      {{"ba"}, {"z", "r"}, false, {}},
  };
  for (const Case& c : cases) {
    cli::TestOpts opts;
    opts.filters = c.filters;
    opts.skip = c.skip;
    opts.filter_exact = c.exact;
    const auto kept = filter_tests(opts, list_of({"foo", "a::foo::b", "bar", "foobar", "Foo", "baz"}));
    EXPECT_EQ(names(kept), c.kept) << ::testing::PrintToString(c.filters) << ::testing::PrintToString(c.skip);
  }
}

TEST(FilterTests, ShouldPanicExclusionDropsEveryExpectingTest) {
  std::vector<TestDescAndFn> tests;
  tests.push_back(should_panic("plain", ShouldPanicMode::no()));
  tests.push_back(should_panic("yes", ShouldPanicMode::yes()));
  tests.push_back(should_panic("message", ShouldPanicMode::with_message("boom")));
  tests.push_back(make("other"));
  cli::TestOpts opts;
  opts.exclude_should_panic = true;
  // Every test whose mode is not no is dropped, including the one with a message; a test with no
  // mode set stays.
  EXPECT_EQ(names(filter_tests(opts, std::move(tests))), (std::vector<std::string>{"plain", "other"}));
}

TEST(FilterTests, IgnoreModesSelectAndClearTheIgnoreFlag) {
  const auto registered = [] {
    std::vector<TestDescAndFn> tests;
    tests.push_back(make("a"));
    tests.push_back(ignored("b"));
    tests.push_back(make("c"));
    tests.push_back(ignored("d"));
    return tests;
  };
  const auto ignore_flags = [](const std::vector<TestDescAndFn>& tests) {
    std::vector<bool> flags;
    for (const auto& test : tests) flags.push_back(test.desc.ignore);
    return flags;
  };
  cli::TestOpts opts;
  // Default keeps all four with their flags unchanged; Yes keeps all four and clears the flags so
  // ignored tests run; Only keeps just the ignored ones, in order, with their flags cleared, and a
  // list with none of them comes back empty.
  auto kept = filter_tests(opts, registered());
  EXPECT_EQ(names(kept), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(ignore_flags(kept), (std::vector<bool>{false, true, false, true}));

  opts.run_ignored = cli::RunIgnored::Yes;
  kept = filter_tests(opts, registered());
  EXPECT_EQ(names(kept), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(ignore_flags(kept), (std::vector<bool>(4, false)));

  opts.run_ignored = cli::RunIgnored::Only;
  kept = filter_tests(opts, registered());
  EXPECT_EQ(names(kept), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(ignore_flags(kept), (std::vector<bool>(2, false)));

  EXPECT_TRUE(filter_tests(opts, list_of({"x", "y"})).empty());
}

TEST(FilterTests, KeptDynamicBodiesSurviveTheRemovals) {
  // Each body owns a distinct value: moves during removal must carry the
  // right body along with its descriptor.
  std::vector<TestDescAndFn> tests;
  for (int i = 0; i < 6; ++i) {
    auto value = std::make_unique<int>(i);
    tests.push_back(make("t" + std::to_string(i), TestFn::dynamic_test([value = std::move(value)]() -> model::TestOutcome {
                           return std::unexpected(std::to_string(*value));
                         })));
  }
  cli::TestOpts opts;
  opts.skip = {"t0", "t2", "t3"};
  auto kept = filter_tests(opts, std::move(tests));
  ASSERT_EQ(names(kept), (std::vector<std::string>{"t1", "t4", "t5"}));
  for (auto& test : kept) {
    // Traced: after t0, t2 and t3 are dropped, t4's body must still return "4", the name with its
    // leading t removed.
    EXPECT_EQ(test.testfn.dynamic_test_fn()().error(), std::string(test.desc.name.as_slice()).substr(1));
  }
}

TEST(ConvertBenchmarksToTests, OnlyBenchmarkBodiesChangeKind) {
  std::vector<TestDescAndFn> tests;
  tests.push_back(make("st", TestFn::static_test(pass)));
  tests.push_back(make("sb", TestFn::static_bench(measure)));
  tests.push_back(make("dt", TestFn::dynamic_test([] { return model::TestOutcome{}; })));
  tests.push_back(make("db", TestFn::dynamic_bench([](bench::Bencher&) { return model::TestOutcome{}; })));
  tests.push_back(make("sbt", TestFn::static_bench_as_test(measure)));
  // static_bench becomes StaticBenchAsTest and dynamic_bench becomes DynamicBenchAsTest; tests and
  // an already converted body keep their kind, and order is unchanged.
  const auto converted = convert_benchmarks_to_tests(std::move(tests));
  ASSERT_EQ(names(converted), (std::vector<std::string>{"st", "sb", "dt", "db", "sbt"}));
  const Kind expected[] = {Kind::StaticTest, Kind::StaticBenchAsTest, Kind::DynamicTest, Kind::DynamicBenchAsTest,
                           Kind::StaticBenchAsTest};
  for (std::size_t i = 0; i < converted.size(); ++i) EXPECT_EQ(converted[i].testfn.kind(), expected[i]) << i;
  EXPECT_EQ(converted[1].testfn.static_bench_fn(), &measure);
}

// Tests and benchmarks alternate, so the ids of the two lists interleave.
std::vector<TestDescAndFn> mixed() {
  std::vector<TestDescAndFn> tests;
  tests.push_back(make("t1"));
  tests.push_back(make("b1", TestFn::static_bench(measure)));
  tests.push_back(make("t2"));
  tests.push_back(make("b2", TestFn::dynamic_bench([](bench::Bencher&) { return model::TestOutcome{}; })));
  return tests;
}

TEST(MakeFilteredTests, WithBenchBenchmarksGetTheirOwnListAndRightPadding) {
  cli::TestOpts opts;
  opts.bench_benchmarks = true;
  // Traced: t1=0, b1=1, t2=2, b2=3, so the tests get 0 and 2, the benches 1 and 3, and next_id is
  // 4; every name becomes an aligned name, and only bench names get right padding.
  const FilteredTests filtered = make_filtered_tests(opts, mixed());
  ASSERT_EQ(filtered.tests.size(), 2u);
  ASSERT_EQ(filtered.benches.size(), 2u);
  EXPECT_EQ(filtered.total_len(), 4u);
  EXPECT_EQ(filtered.next_id, 4u);
  // One counter across both lists, in kept order.
  EXPECT_EQ(filtered.tests.ids, (std::vector<TestId>{0, 2}));
  EXPECT_EQ(filtered.benches[0].first, 1u);
  EXPECT_EQ(filtered.benches[1].first, 3u);
  EXPECT_EQ(filtered.tests.records[1].desc.name.as_slice(), "t2");
  for (const auto& test : filtered.tests.records) {
    EXPECT_EQ(test.desc.name.form(), model::TestName::Form::AlignedName);
    EXPECT_EQ(test.desc.name.padding(), model::NamePadMode::None);
  }
  for (const auto& [id, bench] : filtered.benches) {
    EXPECT_EQ(bench.desc.name.form(), model::TestName::Form::AlignedName);
    EXPECT_EQ(bench.desc.name.padding(), model::NamePadMode::OnRight);
  }
  EXPECT_EQ(filtered.benches[1].second.desc.name.as_slice(), "b2");
  EXPECT_EQ(filtered.benches[1].second.testfn.kind(), Kind::DynamicBench);
}

TEST(MakeFilteredTests, WithoutBenchBenchmarksRunOnceAsTests) {
  // Without bench_benchmarks, the benchmarks are converted and stay in place among the tests, so
  // the ids run 0 to 3 in input order and no name gets padding.
  const FilteredTests filtered = make_filtered_tests(cli::TestOpts{}, mixed());
  EXPECT_TRUE(filtered.benches.empty());
  ASSERT_EQ(filtered.tests.size(), 4u);
  const Kind expected[] = {Kind::StaticTest, Kind::StaticBenchAsTest, Kind::StaticTest, Kind::DynamicBenchAsTest};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(filtered.tests.ids[i], i);
    EXPECT_EQ(filtered.tests.records[i].testfn.kind(), expected[i]);
    EXPECT_EQ(filtered.tests.records[i].desc.name.padding(), model::NamePadMode::None);
  }
}

TEST(MakeFilteredTests, FilteredOutCountIsInputMinusTotal) {
  std::vector<TestDescAndFn> tests;
  // Indices 0 to 2 are named slow_, so the slow skip drops three of the ten, and fast_3 becomes
  // the first kept record.
  for (int i = 0; i < 10; ++i) tests.push_back(make((i < 3 ? "slow_" : "fast_") + std::to_string(i)));
  cli::TestOpts opts;
  opts.skip = {"slow"};
  const std::size_t registered = tests.size();
  const FilteredTests filtered = make_filtered_tests(opts, std::move(tests));
  EXPECT_EQ(registered - filtered.total_len(), 3u);
  EXPECT_EQ(filtered.total_len(), 7u);
  EXPECT_EQ(filtered.tests.records.front().desc.name.as_slice(), "fast_3");
  EXPECT_EQ(filtered.tests.ids.size(), 7u);
}

}  // namespace
}  // namespace harness::selection
