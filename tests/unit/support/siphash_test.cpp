// SipHash-1-3 with the zero key against vectors computed from the
// algorithm's definition, and the streaming contract.
#include "harness/support/siphash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace harness::support {
namespace {

// The bytes 0, 1, ..., n - 1.
std::string counting_bytes(std::size_t n) {
  std::string bytes;
  // Byte i holds the value i, so a given length always gives the same input.
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Hashes the whole input in one write, the reference against which split writes are compared.
std::uint64_t hash_of(const std::string& bytes) {
  SipHasher13 h;
  h.write(bytes);
  return h.finish();
}

TEST(SipHasher13, MatchesReferenceVectors) {
  // Lengths around the 8-byte block boundary: empty, tail only, one full
  // block, block plus tail, two blocks.
  const struct {
    std::size_t length;
    std::uint64_t digest;
  } cases[] = {
      {0, 0xd1fba762150c532cULL},  {1, 0x68a914128e01e473ULL},  {7, 0x2f098ab0c751325aULL},
      {8, 0xead411e67ebe2eeaULL},  {9, 0x75927f9d95124362ULL},  {15, 0xf30eb725bb91c9eaULL},
      {16, 0x8972188433a5c5b7ULL},
  };
  // The expected digests are fixed vectors; a failure names the length that differed.
  for (const auto& c : cases)
    EXPECT_EQ(hash_of(counting_bytes(c.length)), c.digest) << "length " << c.length;
  // A short text as a further case, alongside the counting bytes.
  EXPECT_EQ(hash_of("abc"), 0xc03bc3a0042630f2ULL);
}

TEST(SipHasher13, DigestDoesNotDependOnHowTheInputIsSplit) {
  const std::string bytes = counting_bytes(23);
  const std::uint64_t whole = hash_of(bytes);
  // Every way of cutting 23 bytes into three pieces, empty pieces included: 300 splits in all.
  // Each must give the digest of one single write.
  for (std::size_t a = 0; a <= bytes.size(); ++a) {
    for (std::size_t b = a; b <= bytes.size(); ++b) {
      SipHasher13 h;
      h.write(std::string_view(bytes).substr(0, a));
      h.write(std::string_view(bytes).substr(a, b - a));
      h.write(std::string_view(bytes).substr(b));
      ASSERT_EQ(h.finish(), whole) << "split at " << a << " and " << b;
    }
  }
  SipHasher13 bytewise;
  // One byte per call is the extreme split, with 23 writes of one byte each.
  for (char c : bytes) bytewise.write_u8(static_cast<std::uint8_t>(c));
  EXPECT_EQ(bytewise.finish(), whole);
}

TEST(SipHasher13, WritesIntegersLeastSignificantByteFirst) {
  SipHasher13 h;
  h.write_u64_le(0x0102030405060708ULL);
  h.write_u8(0xFF);
  // write_u64_le must match its eight bytes written least significant first, followed here by the
  // byte 0xFF.
  EXPECT_EQ(h.finish(), hash_of("\x08\x07\x06\x05\x04\x03\x02\x01\xff"));
  // Calling finish a second time gives the fixed digest of those nine bytes, so the first call did
  // not change the hasher.
  EXPECT_EQ(h.finish(), 0xb96fd12732292486ULL);
}

TEST(SipHasher13, FinishLeavesTheHasherUsable) {
  SipHasher13 h;
  h.write("abc");
  // finish can be called twice with the same result.
  EXPECT_EQ(h.finish(), h.finish());
  h.write(counting_bytes(13));
  // Writing after a finish carries on from the earlier input, as if both writes had been one.
  EXPECT_EQ(h.finish(), hash_of("abc" + counting_bytes(13)));
}

}  // namespace
}  // namespace harness::support
