// SipHash-1-3: block compression, tail buffering and finalisation.
#include "harness/support/siphash.hpp"

namespace harness::support {

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// One SipRound: the add-rotate-xor mixing of the four state words.
void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

}  // namespace

// With k0 = k1 = 0 the key words drop out of the initial state.
SipHasher13::SipHasher13()
    : v0_(0x736f6d6570736575ULL),
      v1_(0x646f72616e646f6dULL),
      v2_(0x6c7967656e657261ULL),
      v3_(0x7465646279746573ULL) {}

void SipHasher13::compress(std::uint64_t block) {
  v3_ ^= block;
  sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= block;
}

void SipHasher13::write(std::string_view bytes) {
  total_len_ += bytes.size();
  std::size_t i = 0;
  // Top up a partial block first.
  while (tail_len_ != 0 && i < bytes.size()) {
    tail_ |= std::uint64_t{static_cast<unsigned char>(bytes[i++])} << (8 * tail_len_);
    if (++tail_len_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_len_ = 0;
    }
  }
  // Whole blocks straight from the input, read as little-endian words.
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t block = 0;
    for (int k = 7; k >= 0; --k) block = (block << 8) | static_cast<unsigned char>(bytes[i + k]);
    compress(block);
  }
  // Keep the rest for the next write or for finish().
  for (; i < bytes.size(); ++i) {
    tail_ |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * tail_len_);
    ++tail_len_;
  }
}

void SipHasher13::write_u64_le(std::uint64_t v) {
  char bytes[8];
  for (char& b : bytes) {
    b = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  write(std::string_view(bytes, sizeof bytes));
}

void SipHasher13::write_u8(std::uint8_t b) {
  const char c = static_cast<char>(b);
  write(std::string_view(&c, 1));
}

std::uint64_t SipHasher13::finish() const {
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // The last block holds the remaining bytes and, in its top byte, the
  // total length modulo 256.
  const std::uint64_t last = tail_ | (total_len_ & 0xFF) << 56;
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xFF;
  // Three finalisation rounds (the "-3" of SipHash-1-3).
  for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace harness::support
