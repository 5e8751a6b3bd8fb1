// Short filters for large batches: a framework matches every test against
// every name its filter lists, so a batch of a thousand names costs the
// child a million matches. Most batches are runs of neighbouring names,
// which a few prefixes take in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace harness::foreign {

// Batches from this size on try a cover; one of more pieces than this is
// not worth the check of every listed test against it.
inline constexpr std::size_t kCoverFrom = 8;
inline constexpr std::size_t kMaxCoverParts = 64;

// One piece of a cover: the first `length` bytes of keys[test], followed
// by any text (`whole` false), or keys[test] exactly (`whole` true).
struct CoverPart {
  std::size_t test = 0;
  std::size_t length = 0;
  bool whole = false;
};

// The fewest pieces that take in every key marked wanted and no other:
// each prefix piece is one that only wanted keys start with. Equal keys
// that are not all wanted cannot be told apart: each wanted one is then a
// whole piece, and the caller's check of the filter finds the clash.
std::vector<CoverPart> prefix_cover(const std::vector<std::string>& keys, const std::vector<bool>& wanted);

}  // namespace harness::foreign
