// The registry: macros register static records with their attributes and
// source position, and the entry receives them in byte order of their names.
#include "harness/entry/registered.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "harness/entry/test_main.hpp"
#include "harness/platform/capture.hpp"
#include "harness/platform/panic.hpp"

// Registered out of order on purpose; the two "dup" records tell registration
// order apart by their ignore flag.
HARNESS_TEST("zeta::last") {}
HARNESS_TEST("alpha::b") {}
constexpr std::size_t kFirstDupLine = __LINE__ + 1;
HARNESS_TEST("dup") {}
HARNESS_TEST("Upper::first") {}
HARNESS_TEST("alpha") {}
constexpr std::size_t kSecondDupLine = __LINE__ + 1;
HARNESS_TEST("dup", .ignore = true, .ignore_message = "second") {}
HARNESS_BENCH("bench::x", b) { b.iter([] { return 1; }); }
constexpr std::size_t kOutcomeLine = __LINE__ + 1;
HARNESS_TEST_OUTCOME("alpha::a", .should_panic = harness::model::ShouldPanicMode::yes(),
                     .kind = harness::model::TestKind::Integration) {
  return std::unexpected(std::string("why"));
}

namespace harness::entry {
namespace {

const model::TestDescAndFn& find(std::string_view name) {
  for (const auto* test : registered_tests())
    if (test->desc.name.as_slice() == name) return *test;
  ADD_FAILURE() << name << " not registered";
  return *registered_tests().front();
}

// Byte order: capitals before small letters, a name before its extensions.
TEST(Registry, HandsOutRecordsInByteOrderOfNamesKeepingTiesInRegistrationOrder) {
  std::vector<std::string> names;
  std::vector<bool> ignored;
  for (const auto* test : registered_tests()) {
    names.emplace_back(test->desc.name.as_slice());
    ignored.push_back(test->desc.ignore);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Upper::first", "alpha", "alpha::a", "alpha::b", "bench::x", "dup", "dup",
                                             "zeta::last"}));
  ASSERT_EQ(ignored.size(), 8u);
  EXPECT_FALSE(ignored[5]);
  EXPECT_TRUE(ignored[6]);
}

TEST(Registry, RecordsCarryTheirAttributesKindAndSourcePosition) {
  const auto& outcome_test = find("alpha::a");
  EXPECT_EQ(outcome_test.testfn.kind(), model::TestFn::Kind::StaticTest);
  EXPECT_EQ(outcome_test.desc.name.form(), model::TestName::Form::StaticName);
  EXPECT_EQ(outcome_test.desc.should_panic, model::ShouldPanicMode::yes());
  EXPECT_EQ(outcome_test.desc.test_type, model::TestKind::Integration);
  EXPECT_TRUE(outcome_test.desc.source_file.ends_with("registry_test.cpp")) << outcome_test.desc.source_file;
  EXPECT_EQ(outcome_test.desc.start_line, kOutcomeLine);
  EXPECT_FALSE(outcome_test.desc.ignore);

  const auto& second_dup = *registered_tests()[6];
  EXPECT_EQ(second_dup.desc.ignore_message, std::optional<std::string_view>("second"));
  EXPECT_EQ(find("zeta::last").desc.test_type, model::TestKind::Unit) << "the default kind";
  EXPECT_EQ(find("bench::x").testfn.kind(), model::TestFn::Kind::StaticBench);
}

// The usual main refuses a suite whose names are not unique; this text
// names each duplicate and where its tests stand.
TEST(Registry, DuplicateNamesAreListedWithTheirPlaces) {
  const std::string file(registered_tests().front()->desc.source_file);
  EXPECT_EQ(duplicate_names(registered_tests()), "  dup: " + file + ":" + std::to_string(kFirstDupLine) + ", " +
                                                     file + ":" + std::to_string(kSecondDupLine) + "\n");
  std::vector<model::TestDescAndFn> unique;
  for (const auto* test : registered_tests())
    if (test->desc.name.as_slice() != "dup") unique.push_back(make_owned_test(*test));
  EXPECT_EQ(duplicate_names(std::span<const model::TestDescAndFn>(unique)), "");
}

// The message goes where the test's output is captured, beside the panic
// report a failing body would leave.
TEST(Registry, AFailedOutcomeIsReportedOnTheTestsStandardError) {
  platform::install_stream_dispatch();
  auto sink = std::make_shared<platform::CaptureSink>();
  const auto previous = platform::set_output_capture(sink);
  const model::TestOutcome outcome = find("alpha::a").testfn.static_test_fn()();
  platform::set_output_capture(previous);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "why");
  EXPECT_EQ(sink->contents(), "Error: why\n");

  const model::TestOutcome passed = find("alpha").testfn.static_test_fn()();
  EXPECT_TRUE(passed);
}

}  // namespace
}  // namespace harness::entry
