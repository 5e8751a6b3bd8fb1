// UTF-8 validation and lossy decoding of captured bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace harness::support {

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong
// forms, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes with every maximal invalid subpart replaced by one U+FFFD, as
// the Unicode standard recommends: "a\xF0\x9F\x98" gives "a\uFFFD",
// "\xC0\x80" gives two replacement characters.
std::string from_utf8_lossy(std::string_view bytes);

// Length of the well-formed sequence at the start of `bytes`, or 0 when it
// starts with an invalid subpart; `*invalid_len` then receives that
// subpart's length (at least 1). Used by the two functions above.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t* invalid_len);

}  // namespace harness::support
