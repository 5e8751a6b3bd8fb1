// The reader of the legacy compiled terminfo format (16- and 32-bit number
// variants) and the built-in entry used under the mintty console.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "harness/support/io_error.hpp"
#include "harness/term/terminfo/reader.hpp"
#include "harness/term/terminfo/term_info.hpp"

namespace harness::term::terminfo::parser::compiled {

// Parses one compiled entry. Returns the entry, or the rejection message
// ("invalid magic number, found 41101", "end of file", ...). Reads nothing
// past the string table and allocates only as bytes actually arrive.
std::expected<TermInfo, std::string> parse(Reader& reader);

// One byte. Retries interrupted reads; an ended input is an Other error
// with the message "end of file".
support::IoResult<std::uint8_t> read_byte(Reader& reader);

// Exactly 2 or 4 bytes, little-endian; fewer gives an UnexpectedEof error.
support::IoResult<std::uint16_t> read_le_u16(Reader& reader);
support::IoResult<std::uint32_t> read_le_u32(Reader& reader);

// The fixed entry "cygwin": colors 8 and the sgr0, bold, setaf and setab
// escapes of the mintty console.
TermInfo msys_terminfo();

}  // namespace harness::term::terminfo::parser::compiled
