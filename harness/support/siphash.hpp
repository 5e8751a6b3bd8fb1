// SipHash-1-3 with the all-zero 128-bit key: the hash behind the seeded
// shuffle, identical on every machine and in every process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace harness::support {

// A streaming hasher: the digest depends only on the concatenated bytes
// written, not on how they were split into calls. One SipRound per 8-byte
// block, three in finalisation. Cheap to copy; holds no resources.
class SipHasher13 {
 public:
  SipHasher13();

  // Appends raw bytes.
  void write(std::string_view bytes);
  // Appends v as 8 bytes, least significant first.
  void write_u64_le(std::uint64_t v);
  // Appends one byte.
  void write_u8(std::uint8_t b);

  // Returns the 64-bit digest of everything written so far. Does not change
  // the hasher, so more bytes may follow.
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t block);

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;       // bytes of the unfinished block, little endian
  std::size_t tail_len_ = 0;     // how many of them, 0..7
  std::uint64_t total_len_ = 0;  // all bytes written, modulo 2^64
};

}  // namespace harness::support
