// Prefix covers of a batch, and the short filters each framework builds
// from them: a batch of neighbouring names must cost its child a few
// patterns, and select exactly the batch.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "harness/foreign/catch2.hpp"
#include "harness/foreign/cover.hpp"
#include "harness/foreign/doctest.hpp"
#include "harness/foreign/gtest.hpp"

namespace {

using harness::foreign::CoverPart;
using harness::foreign::ForeignTest;
using harness::foreign::prefix_cover;

// The cover's pieces as text: "abc*" for a prefix, "abc" for a whole key.
std::vector<std::string> pieces(const std::vector<std::string>& keys, const std::vector<bool>& wanted) {
  // Turns each CoverPart into text. A whole part gives the key itself; any other part gives the
  // key's first `length` characters plus "*". A part for key "ac" with length 2 that is not whole
  // gives "ac*".
  std::vector<std::string> out;
  for (const CoverPart& part : prefix_cover(keys, wanted))
    out.push_back(part.whole ? keys[part.test] : keys[part.test].substr(0, part.length) + "*");
  return out;
}

// One table row: a label, the keys, which keys are wanted, and the pieces the cover must produce
// in that order.
struct CoverCase {
  const char* what;
  std::vector<std::string> keys;
  std::vector<bool> wanted;
  std::vector<std::string> expected;
};

TEST(PrefixCover, TakesInTheWantedKeysWithTheFewestPrefixes) {
  // In "a key that is another's prefix", "a*" would also take in the unwanted "ab", so "a" appears
  // whole and "ac" as a prefix. "everything" shows a zero-length prefix, "*", covering all keys.
  // The empty-key case gives an empty whole piece.
  const std::vector<CoverCase> cases{
      {"everything", {"a1", "a2", "b"}, {true, true, true}, {"*"}},
      {"nothing", {"a1", "a2"}, {false, false}, {}},
      {"a shared prefix", {"a1", "a2", "b1"}, {true, true, false}, {"a*"}},
      {"a key that is another's prefix", {"a", "ab", "ac"}, {true, false, true}, {"a", "ac*"}},
      {"the longer one only", {"a", "ab"}, {false, true}, {"ab*"}},
      {"order of the input does not matter", {"t2", "x", "t1", "t3"}, {true, false, false, true}, {"t2*", "t3*"}},
      {"equal keys not all wanted", {"s", "s", "t"}, {true, false, false}, {"s"}},
      {"an empty key", {"", "a"}, {true, false}, {""}},
  };
  for (const CoverCase& c : cases) EXPECT_EQ(pieces(c.keys, c.wanted), c.expected) << c.what;
}

TEST(PrefixCover, SelectsExactlyTheWantedKeysOfRandomListings) {
  // The fixed seed makes every run build the same 200 listings.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> keys;
    std::vector<bool> wanted;
    // Each listing has 1 to 40 keys, fewer once duplicates are skipped.
    const std::size_t count = random() % 40 + 1;
    for (std::size_t i = 0; i < count; ++i) {
      std::string key;
      // Keys have zero to four letters from a, b and c. Shared prefixes, keys that prefix other
      // keys, and empty keys are therefore common.
      for (std::size_t n = random() % 5; n > 0; --n) key += static_cast<char>('a' + random() % 3);
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;  // equal keys cannot be told apart
      keys.push_back(key);
      wanted.push_back(random() % 2 == 0);
    }
    // Each key is matched against the pieces by the rules pieces builds them with. A trailing "*"
    // means a prefix match; otherwise the key must be equal.
    const std::vector<std::string> found = pieces(keys, wanted);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      bool selected = false;
      for (const std::string& piece : found)
        selected = selected || (piece.ends_with('*') ? keys[i].starts_with(piece.substr(0, piece.size() - 1))
                                                     : keys[i] == piece);
      EXPECT_EQ(selected, wanted[i]) << "round " << round << ", key `" << keys[i] << "`";
    }
  }
}

// A listing of `count` tests named like generated ones, in one suite.
std::vector<ForeignTest> listing_of(std::size_t count, const std::string& suite) {
  // The index is 1000 + i with its first digit dropped, so i = 7 gives "007". With suite "Suite"
  // the test is "Case007" and the name "Suite::Case007"; with no suite, both are "t::case 007".
  // Line numbers run from 1.
  std::vector<ForeignTest> tests;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string index = std::to_string(1000 + i).substr(1);
    const std::string test = suite.empty() ? "t::case " + index : "Case" + index;
    tests.push_back({suite.empty() ? test : suite + "::" + test, suite, test, false, "a.cpp", static_cast<std::uint32_t>(i + 1)});
  }
  return tests;
}

// Splits on unescaped commas, where a backslash makes the next character literal. For example,
// "a\,b,c" gives "a,b" and "c". The result always has at least one piece, and an empty filter
// gives one empty string.
std::vector<std::string> split_catch2(const std::string& filter) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < filter.size(); ++i) {
    if (filter[i] == '\\' && i + 1 < filter.size()) {
      out.back() += filter[++i];
    } else if (filter[i] == ',') {
      out.emplace_back();
    } else {
      out.back() += filter[i];
    }
  }
  return out;
}

// Batches of neighbours from the middle, the start and the end of a
// listing of 300: each framework's filter has a few patterns and picks out
// exactly the batch.
TEST(BatchFilters, NeighboursGetAFewPatternsThatSelectExactlyThem) {
  // Half-open batches [0, 150), [150, 300) and [37, 263) cover the start, the end and the middle.
  for (const auto& [first, last] : std::vector<std::pair<std::size_t, std::size_t>>{{0, 150}, {150, 300}, {37, 263}}) {
    SCOPED_TRACE("tests " + std::to_string(first) + " to " + std::to_string(last));
    {
      const std::vector<ForeignTest> listing = listing_of(300, "Suite");
      // A view of last - first tests starting at index first, taken from the same listing the
      // filter is built against.
      const std::span<const ForeignTest> batch(listing.data() + first, last - first);
      const auto filter = harness::foreign::gtest::filter_for(batch, listing);
      ASSERT_TRUE(filter.has_value()) << filter.error();
      // The colons separating GoogleTest patterns are counted, so the filter holds at most 21
      // patterns.
      EXPECT_LE(std::count(filter->begin(), filter->end(), ':'), 20) << *filter;
      for (std::size_t i = 0; i < listing.size(); ++i)
        EXPECT_EQ(harness::foreign::gtest::filter_selects(*filter, "Suite." + listing[i].test), i >= first && i < last)
            << listing[i].test;
    }
    {
      const std::vector<ForeignTest> listing = listing_of(300, "");
      const std::span<const ForeignTest> batch(listing.data() + first, last - first);
      const auto filter = harness::foreign::catch2::filter_for(batch, listing);
      ASSERT_TRUE(filter.has_value()) << filter.error();
      const std::vector<std::string> patterns = split_catch2(*filter);
      EXPECT_LE(patterns.size(), 20u) << *filter;
      for (std::size_t i = 0; i < listing.size(); ++i) {
        bool selected = false;
        for (const std::string& p : patterns) selected = selected || harness::foreign::catch2::pattern_selects(p, listing[i].test);
        EXPECT_EQ(selected, i >= first && i < last) << listing[i].test;
      }
    }
    {
      std::vector<ForeignTest> listing = listing_of(300, "t");
      // Case100 is in the first and third batches, but this extra test sits at index 300, outside
      // every batch. It must stay unselected, so doctest's filters have to tell the suites apart.
      listing.push_back({"other::Case100", "other", "Case100", false, "b.cpp", 1});  // a name of the batch, in another suite
      const std::span<const ForeignTest> batch(listing.data() + first, last - first);
      const auto filters = harness::foreign::doctest::filters_for(batch, listing);
      ASSERT_TRUE(filters.has_value()) << filters.error();
      // Only the test-case filter is bounded, at 20 patterns.
      EXPECT_LE(filters->test_case.size(), 20u);
      for (std::size_t i = 0; i < listing.size(); ++i)
        EXPECT_EQ(harness::foreign::doctest::filters_select(*filters, listing[i]), i >= first && i < last)
            << listing[i].name;
    }
  }
}

}  // namespace
