// The debug form of a text: quoted, with escapes, as messages show values
// such as panic texts and expected substrings.
#pragma once

#include <string>
#include <string_view>

namespace harness::support {

// Returns the text between double quotes. `"` and `\` get a backslash; tab,
// carriage return, line feed and NUL become \t \r \n \0; every other
// non-printable character becomes \u{hex} (lowercase, no leading zeros), and
// so does a grapheme-extending character at the very start of the text,
// which would otherwise combine with the opening quote. Bytes that are not
// well-formed UTF-8 are written one by one as \x{hex}.
std::string debug_str(std::string_view utf8_text);

// False for general categories Cc, Cf, Cs, Co, Cn, Zl, Zp and for Zs other
// than U+0020; code points above U+10FFFF are not printable either.
bool is_printable(char32_t cp);

// Whether the code point has the Grapheme_Extend property.
bool is_grapheme_extend(char32_t cp);

}  // namespace harness::support
