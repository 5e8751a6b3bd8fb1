// Test names: the three forms, padding, re-aligning and the exact byte
// stream that the shuffle hashes.
#include "harness/model/test_name.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "harness/support/siphash.hpp"

namespace harness::model {
namespace {

using namespace std::string_literals;

// Keeps every byte it is fed, so the stream can be compared exactly.
struct RecordingHasher {
  std::string bytes;
  void write(std::string_view data) { bytes += data; }
  void write_u64_le(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void write_u8(std::uint8_t b) { bytes += static_cast<char>(b); }
};

std::string hash_stream(const TestName& name) {
  RecordingHasher hasher;
  name.hash_into(hasher);
  return hasher.bytes;
}

std::string u64_le(std::uint64_t v) {
  RecordingHasher hasher;
  hasher.write_u64_le(v);
  return hasher.bytes;
}

TEST(TestName, PaddingIsOnRightOnlyForAnAlignedNameInThatMode) {
  EXPECT_EQ(TestName::static_name("a").padding(), NamePadMode::None);
  EXPECT_EQ(TestName::owned_name("a").padding(), NamePadMode::None);
  EXPECT_EQ(TestName::static_name("a").with_padding(NamePadMode::None).padding(), NamePadMode::None);
  EXPECT_EQ(TestName::owned_name("a").with_padding(NamePadMode::OnRight).padding(), NamePadMode::OnRight);
}

// Static text is never copied: comparing the data pointers shows whether a
// name borrowed or copied its text.
TEST(TestName, WithPaddingKeepsBorrowedTextBorrowed) {
  static constexpr std::string_view text = "mod::borrowed";
  const TestName aligned = TestName::static_name(text).with_padding(NamePadMode::OnRight);
  EXPECT_EQ(aligned.form(), TestName::Form::AlignedName);
  EXPECT_EQ(aligned.as_slice().data(), text.data());

  // Re-aligning an aligned name changes only the mode.
  const TestName realigned = aligned.with_padding(NamePadMode::None);
  EXPECT_EQ(realigned.form(), TestName::Form::AlignedName);
  EXPECT_EQ(realigned.padding(), NamePadMode::None);
  EXPECT_EQ(realigned.as_slice().data(), text.data());
}

TEST(TestName, WithPaddingCopiesOwnedTextIntoAnIndependentName) {
  // Longer than any small-string buffer, so the text lives on the heap.
  const std::string text(64, 'o');
  std::optional<TestName> owned = TestName::owned_name(text);
  const TestName aligned = owned->with_padding(NamePadMode::OnRight);
  EXPECT_NE(aligned.as_slice().data(), owned->as_slice().data());

  std::optional<TestName> realigned = aligned.with_padding(NamePadMode::None);
  EXPECT_NE(realigned->as_slice().data(), aligned.as_slice().data());

  // Both sources gone: the aligned name must still own its own text.
  owned.reset();
  realigned.reset();
  EXPECT_EQ(aligned.as_slice(), text);
}

TEST(TestName, CopiesAndMovesKeepTheText) {
  TestName owned = TestName::owned_name("short");
  TestName copy = owned;
  TestName moved = std::move(owned);
  EXPECT_EQ(copy.as_slice(), "short");
  EXPECT_EQ(moved.as_slice(), "short");
  EXPECT_EQ(copy, moved);
}

// The name holds a view of its own copy: every assignment must leave the
// view pointing at text the name itself keeps alive.
TEST(TestName, AssignmentsKeepTheirOwnText) {
  std::optional<TestName> source = TestName::owned_name("source text");
  TestName assigned = TestName::static_name("before");
  assigned = *source;
  EXPECT_NE(assigned.as_slice().data(), source->as_slice().data());
  TestName taken = TestName::static_name("before");
  taken = std::move(*source);
  source.reset();
  EXPECT_EQ(assigned.as_slice(), "source text");
  EXPECT_EQ(taken.as_slice(), "source text");

  TestName& self = taken;
  taken = self;
  EXPECT_EQ(taken.as_slice(), "source text");
  taken = std::move(self);
  EXPECT_EQ(taken.as_slice(), "source text");
  EXPECT_EQ(taken.form(), TestName::Form::OwnedName);

  TestName empty = TestName::owned_name("");
  assigned = empty;
  EXPECT_EQ(assigned.as_slice(), "");
  EXPECT_EQ(assigned, TestName::owned_name(""));
}

// The shuffle order depends on these exact bytes; any change reorders every
// seeded run, so the stream is pinned byte for byte.
TEST(TestNameHash, FeedsFormIndexTextTerminatorAndAlignedPadding) {
  struct Case {
    const char* label;
    TestName name;
    std::string expected;
  };
  const Case cases[] = {
      {"static", TestName::static_name("ab"), u64_le(0) + "ab\xFF"},
      {"owned", TestName::owned_name("ab"), u64_le(1) + "ab\xFF"},
      {"aligned, none", TestName::static_name("ab").with_padding(NamePadMode::None), u64_le(2) + "ab\xFF" + u64_le(0)},
      {"aligned, on right", TestName::owned_name("ab").with_padding(NamePadMode::OnRight),
       u64_le(2) + "ab\xFF" + u64_le(1)},
      {"empty static", TestName::static_name(""), u64_le(0) + "\xFF"},
      // Embedded NUL and non-ASCII bytes go through unchanged.
      {"binary text", TestName::owned_name("a\0\xC3\xA9"s), u64_le(1) + "a\0\xC3\xA9\xFF"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(hash_stream(c.name), c.expected);
  }
}

// Through the real hasher: the form index must reach the digest.
TEST(TestNameHash, EqualTextInDifferentFormsHashesDifferently) {
  const TestName names[] = {TestName::static_name("same"), TestName::owned_name("same"),
                            TestName::static_name("same").with_padding(NamePadMode::None)};
  std::uint64_t digests[3];
  for (int i = 0; i < 3; ++i) {
    support::SipHasher13 hasher;
    names[i].hash_into(hasher);
    digests[i] = hasher.finish();
  }
  EXPECT_NE(digests[0], digests[1]);
  EXPECT_NE(digests[0], digests[2]);
  EXPECT_NE(digests[1], digests[2]);
}

}  // namespace
}  // namespace harness::model
