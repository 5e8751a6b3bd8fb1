// Delay ("padding") markers inside capability strings, such as the
// "$<2>" at the end of some terminals' reset sequence. Terminals show them
// as text, so they are removed before an escape sequence is written.
#pragma once

#include <string>
#include <string_view>

namespace harness::term::terminfo {

// The bytes with every well-formed "$<N[.N][*][/]>" removed; anything else,
// including a malformed "$<", is kept as it is.
std::string strip_padding(std::string_view bytes);

}  // namespace harness::term::terminfo
