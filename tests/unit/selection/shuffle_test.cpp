// The seeded shuffle: seed choice, the names hash's byte stream, and the
// properties of the order (a permutation, reproducible, name-dependent).
#include "harness/selection/shuffle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "harness/bench/bencher.hpp"
#include "harness/support/siphash.hpp"

namespace harness::selection {
namespace {

using TestList = NumberedTests;

// Never called; it only fills the function slot that each record needs.
model::TestOutcome pass() { return {}; }

// A run's list as the run loop has it: aligned names, ids in order.
TestList make_list(const std::vector<std::string>& names) {
  TestList tests;
  for (const std::string& name : names) {
    model::TestDescAndFn test{model::TestDesc{}, model::TestFn::static_test(pass)};
    test.desc.name = model::TestName::owned_name(name).with_padding(model::NamePadMode::None);
    // The id is taken before the record is pushed, so it equals the record's position: 0, 1, 2 and
    // so on. The permutation test relies on this to look up each record's original name.
    tests.ids.push_back(tests.size());
    tests.records.push_back(std::move(test));
  }
  return tests;
}

std::vector<std::string> numbered(std::size_t count, const std::string& prefix = "test_") {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

std::vector<std::string> order(const TestList& tests) {
  std::vector<std::string> out;
  for (const auto& test : tests.records) out.emplace_back(test.desc.name.as_slice());
  return out;
}

// Each call starts from a fresh list, so repeated calls with one seed begin from the same state.
std::vector<std::string> shuffled(std::uint64_t seed, const std::vector<std::string>& names) {
  TestList tests = make_list(names);
  shuffle_tests(seed, tests);
  return order(tests);
}

// With neither flag nor seed there is no seed. A seed of 0 counts as given even without the
// shuffle flag, and an explicit seed is used even when shuffle is on.
TEST(GetShuffleSeed, ExplicitSeedWinsAndZeroIsASeed) {
  cli::TestOpts opts;
  EXPECT_EQ(get_shuffle_seed(opts), std::nullopt);
  opts.shuffle_seed = 0;
  EXPECT_EQ(get_shuffle_seed(opts), std::optional<std::uint64_t>(0));
  opts.shuffle = true;
  opts.shuffle_seed = 12345;
  EXPECT_EQ(get_shuffle_seed(opts), std::optional<std::uint64_t>(12345));
}

// The seed has no fixed value, so it is bounded by two system-clock readings in nanoseconds since
// the epoch, taken just before and just after the call.
TEST(GetShuffleSeed, ShuffleAloneTakesTheWallClockInNanoseconds) {
  const auto now_ns = [] {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
  };
  cli::TestOpts opts;
  opts.shuffle = true;
  const std::uint64_t before = now_ns();
  const auto seed = get_shuffle_seed(opts);
  const std::uint64_t after = now_ns();
  ASSERT_TRUE(seed);
  EXPECT_GE(*seed, before);
  EXPECT_LE(*seed, after);
}

TEST(ShuffleTests, NamesHashCoversCountFormTextMarkerAndPadding) {
  // Written out by hand: count 2; then per name form 2 (aligned), the text,
  // 0xFF, padding 0 (None).
  using namespace std::string_literals;
  const std::string stream = "\x02\0\0\0\0\0\0\0"s
                             "\x02\0\0\0\0\0\0\0"s "ab\xFF"s "\0\0\0\0\0\0\0\0"s
                             "\x02\0\0\0\0\0\0\0"s "c\xFF"s "\0\0\0\0\0\0\0\0"s;
  // Hashes the hand-written stream with the same hasher, so the check covers the exact bytes and
  // not just some stable value.
  support::SipHasher13 hasher;
  hasher.write(stream);
  EXPECT_EQ(names_hash(make_list({"ab", "c"})), hasher.finish());
  // Moving a byte between names changes the stream, thanks to the marker.
  EXPECT_NE(names_hash(make_list({"ab", "c"})), names_hash(make_list({"a", "bc"})));
}

TEST(ShuffleTests, EmptyAndSingleListsStayAsTheyAre) {
  // Seeds 0, 1 and the value with all bits set, the two ends of the range and a small one.
  for (std::uint64_t seed : {0ull, 1ull, ~0ull}) {
    TestList empty;
    shuffle_tests(seed, empty);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(shuffled(seed, {"only"}), std::vector<std::string>{"only"});
  }
}

TEST(ShuffleTests, ResultIsAPermutationWithIdsKeptByTheirRecords) {
  const auto names = numbered(50);
  for (std::uint64_t seed : {0ull, 7ull, 0xDEADBEEFull}) {
    TestList tests = make_list(names);
    shuffle_tests(seed, tests);
    ASSERT_EQ(tests.size(), names.size());
    EXPECT_NE(order(tests), names) << seed;
    ASSERT_EQ(tests.ids.size(), names.size());
    // Ids travel with their records: ids[i] is the original position of the record now at i, so it
    // must name the same entry of the unshuffled list.
    for (std::size_t i = 0; i < tests.size(); ++i) EXPECT_EQ(tests.records[i].desc.name.as_slice(), names[tests.ids[i]]);
    auto sorted = order(tests);
    std::sort(sorted.begin(), sorted.end());
    auto expected = names;
    std::sort(expected.begin(), expected.end());
    // Equal sorted lists mean no name was lost or duplicated, so the result is a permutation.
    EXPECT_EQ(sorted, expected);
  }
}

TEST(ShuffleTests, SameSeedAndNamesGiveTheSameOrder) {
  const auto names = numbered(30);
  EXPECT_EQ(shuffled(42, names), shuffled(42, names));
  EXPECT_NE(shuffled(42, names), shuffled(43, names));
  EXPECT_NE(shuffled(0, names), shuffled(1, names));
}

TEST(ShuffleTests, OrderDependsOnEveryNameAndTheirOrderBeforehand) {
  const auto names = numbered(30);
  const auto base = shuffled(42, names);
  // Keeps only the names found in subset, in the order they have in order. This lets shuffles of
  // lists of different sizes be compared on their common names.
  const auto relative = [](const std::vector<std::string>& order, const std::vector<std::string>& subset) {
    std::vector<std::string> out;
    for (const auto& name : order) {
      if (std::find(subset.begin(), subset.end(), name) != subset.end()) out.push_back(name);
    }
    return out;
  };

  auto added = names;
  added.push_back("test_new");
  // The 30 original names, in the order the 31-name list gives them, are expected to differ from
  // the order the 30-name list gives.
  EXPECT_NE(relative(shuffled(42, added), names), base);

  auto removed = names;
  removed.pop_back();
  EXPECT_NE(relative(shuffled(42, removed), removed), relative(base, removed));

  auto renamed = names;
  renamed[5] = "test_5_renamed";
  auto renamed_order = shuffled(42, renamed);
  // Maps the new name back to the old one, so both lists hold the same names and only their order
  // can differ.
  std::replace(renamed_order.begin(), renamed_order.end(), std::string("test_5_renamed"), std::string("test_5"));
  EXPECT_NE(renamed_order, base);

  auto reversed = names;
  std::reverse(reversed.begin(), reversed.end());
  // The same names with the same seed, registered in reverse, give a different order: the order
  // before the shuffle feeds into the result.
  EXPECT_NE(shuffled(42, reversed), base);
}

TEST(Rng, EachDrawHashesStateThenExtraAndBecomesTheState) {
  using namespace std::string_literals;
  Rng rng(1, 0x0203);
  support::SipHasher13 first;
  // The state 1 and the extra 0x0203, each written as eight bytes least significant first, so
  // 0x0203 becomes 03 then 02.
  first.write("\x01\0\0\0\0\0\0\0"s "\x03\x02\0\0\0\0\0\0"s);
  const std::uint64_t expected = first.finish();
  EXPECT_EQ(rng.rand_u64(), expected);
  support::SipHasher13 second;
  // The first draw is now the state, and the extra is unchanged.
  second.write_u64_le(expected);
  second.write("\x03\x02\0\0\0\0\0\0"s);
  EXPECT_EQ(rng.rand_u64(), second.finish());
}

TEST(Rng, DrawsStayInRangeAndDependOnBothWords) {
  Rng a(1, 2);
  Rng b(1, 2);
  Rng other_extra(1, 3);
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t x = a.rand_u64();
    EXPECT_EQ(x, b.rand_u64());
    // Only the extra word differs, yet each of the 100 draws is expected to differ.
    EXPECT_NE(x, other_extra.rand_u64());
  }
  Rng range(9, 9);
  for (int i = 0; i < 1000; ++i) {
    // The range is half-open: draws from 10 to 13 can be 10, 11 or 12 but never 13.
    const std::uint64_t r = range.rand_range(10, 13);
    EXPECT_GE(r, 10u);
    EXPECT_LT(r, 13u);
  }
}

}  // namespace
}  // namespace harness::selection
