// The static entries: which registered records they accept, and what the
// owned copy keeps.
#include "harness/entry/test_main.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/platform/panic.hpp"

namespace harness::entry {
namespace {

using Kind = model::TestFn::Kind;

model::TestOutcome static_body() { return {}; }
model::TestOutcome static_bench_body(bench::Bencher&) { return {}; }

// A record with every descriptor field away from its default, so a copy
// that drops one shows.
model::TestDescAndFn record(model::TestFn fn) {
  model::TestDesc desc;
  desc.name = model::TestName::static_name("mod::case");
  desc.ignore = true;
  desc.ignore_message = "slow";
  desc.source_file = "mod.cpp";
  desc.start_line = 7;
  desc.should_panic = model::ShouldPanicMode::with_message("boom");
  desc.test_type = model::TestKind::Integration;
  return model::TestDescAndFn{desc, std::move(fn)};
}

TEST(MakeOwnedTest, CopiesStaticTestsAndBenchmarksWithTheSameBody) {
  const auto test = record(model::TestFn::static_test(&static_body));
  const auto owned_test = make_owned_test(test);
  EXPECT_EQ(owned_test.testfn.kind(), Kind::StaticTest);
  EXPECT_EQ(owned_test.testfn.static_test_fn(), &static_body);

  const auto bench = record(model::TestFn::static_bench(&static_bench_body));
  const auto owned_bench = make_owned_test(bench);
  EXPECT_EQ(owned_bench.testfn.kind(), Kind::StaticBench);
  EXPECT_EQ(owned_bench.testfn.static_bench_fn(), &static_bench_body);

  const model::TestDesc& desc = owned_bench.desc;
  EXPECT_EQ(desc.name, test.desc.name);
  EXPECT_TRUE(desc.ignore);
  EXPECT_EQ(desc.ignore_message, std::optional<std::string_view>("slow"));
  EXPECT_EQ(desc.source_file, "mod.cpp");
  EXPECT_EQ(desc.start_line, 7u);
  EXPECT_EQ(desc.should_panic, model::ShouldPanicMode::with_message("boom"));
  EXPECT_EQ(desc.test_type, model::TestKind::Integration);
}

class MakeOwnedTestRefusal : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_hook([](const platform::PanicInfo&) {}); }
  void TearDown() override { (void)platform::take_hook(); }
};

// Only plain static tests and benchmarks may come from a static record;
// bench-as-test is static but is refused like the dynamic kinds.
TEST_F(MakeOwnedTestRefusal, EveryOtherBodyStopsTheProgram) {
  const auto bench_lambda = [](bench::Bencher&) -> model::TestOutcome { return {}; };
  model::TestFn refused[] = {
      model::TestFn::static_bench_as_test(&static_bench_body),
      model::TestFn::dynamic_test([]() -> model::TestOutcome { return {}; }),
      model::TestFn::dynamic_bench(bench_lambda),
      model::TestFn::dynamic_bench_as_test(bench_lambda),
  };
  for (auto& fn : refused) {
    const auto kind = static_cast<int>(fn.kind());
    const auto test = record(std::move(fn));
    try {
      (void)make_owned_test(test);
      ADD_FAILURE() << "kind " << kind << " was accepted";
    } catch (const platform::Panic& panic) {
      EXPECT_EQ(panic.message(), "non-static tests passed to test::test_main_static") << "kind " << kind;
    }
  }
}

// The entry that takes the registry's records keeps the same guard: a
// dynamic body registered by hand ends the program before anything runs.
TEST(TestMainStaticOwned, RefusesANonStaticBodyWithStatus101) {
  std::vector<model::TestDescAndFn> tests;
  tests.push_back(record(model::TestFn::static_test(&static_body)));
  tests.push_back(record(model::TestFn::dynamic_test([]() -> model::TestOutcome { return {}; })));
  char program[] = "suite";
  char* argv[] = {program, nullptr};
  EXPECT_EXIT(test_main_static_owned(1, argv, std::move(tests)), ::testing::ExitedWithCode(101),
              "non-static tests passed to test::test_main_static");
}

}  // namespace
}  // namespace harness::entry
