/*
 * Validates UTF-8 and replaces its ill-formed parts with U+FFFD. utf8_sequence_length reads the
 * lead byte to learn how many bytes the sequence needs and which range its second byte may take.
 * It then returns either the length of a well-formed sequence, or 0 together with the length of
 * the maximal invalid subpart. is_valid_utf8 and from_utf8_lossy both walk their input by calling
 * it and dropping the prefix it measured.
 */
#include "harness/support/utf8.hpp"

namespace harness::support {

namespace {

bool in(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

}  // namespace

// Requires non-empty bytes, since b(0) is read unconditionally; both callers loop only while bytes
// is not empty. Lead bytes 0x80-0xC1 and 0xF5-0xFF fall through to the final else as a one-byte
// invalid subpart. Example: "\xF0\x9F\x98" gives need 4 and lo 0x90; 0x9F and 0x98 pass, then i
// reaches 3 == size and the loop breaks, so *invalid_len is 3.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t* invalid_len) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (in(lead, 0xC2, 0xDF)) {
    need = 2;
  } else if (lead == 0xE0) {
    need = 3, lo = 0xA0;
  } else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) {
    need = 3;
  } else if (lead == 0xED) {
    need = 3, hi = 0x9F;  // no surrogates
  } else if (lead == 0xF0) {
    need = 4, lo = 0x90;
  } else if (in(lead, 0xF1, 0xF3)) {
    need = 4;
  } else if (lead == 0xF4) {
    need = 4, hi = 0x8F;  // nothing above U+10FFFF
  } else {
    *invalid_len = 1;
    return 0;
  }
  // The maximal subpart ends at the first byte that cannot continue it.
  std::size_t i = 1;
  for (; i < need; ++i) {
    if (i >= bytes.size()) break;
    // Only the second byte has a narrowed range (this is what excludes overlong forms, surrogates
    // and values above U+10FFFF); the third and fourth take any continuation byte 0x80-0xBF.
    const unsigned char first_lo = i == 1 ? lo : 0x80, first_hi = i == 1 ? hi : 0xBF;
    if (!in(b(i), first_lo, first_hi)) break;
  }
  // A sequence cut short by the end of input counts as invalid, with the bytes present so far as
  // its subpart.
  if (i == need) return need;
  *invalid_len = i;
  return 0;
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t bad = 0;
    const std::size_t n = utf8_sequence_length(bytes, &bad);
    // The invalid length is not needed here, because any invalid subpart makes the whole input
    // invalid.
    if (n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

std::string from_utf8_lossy(std::string_view bytes) {
  std::string out;
  // Only a starting capacity: each invalid subpart of 1 to 3 bytes becomes 3 bytes, so "\xFF"
  // turns into a 3-byte output.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t bad = 0;
    const std::size_t n = utf8_sequence_length(bytes, &bad);
    if (n != 0) {
      out.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
    } else {
      out.append("\xEF\xBF\xBD");
      // bad is at least 1 on this path, so every iteration shortens bytes and the loop ends.
      bytes.remove_prefix(bad);
    }
  }
  return out;
}

}  // namespace harness::support
