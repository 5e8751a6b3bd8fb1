// The terminfo search path and the lookup of one terminal's file in it.
#include "harness/term/terminfo/searcher.hpp"

#include <cstdint>

#include "harness/platform/env.hpp"
#include "harness/support/utf8.hpp"

namespace harness::term::terminfo::searcher {
namespace {

constexpr const char* default_dir = "/usr/share/terminfo";

// Joins like a path: no separator after an empty base or a trailing '/'.
std::string join(std::string_view base, std::string_view part) {
  std::string out(base);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out += part;
  return out;
}

struct FirstChar {
  std::string text;     // the character's bytes
  std::uint32_t code;   // its code point
};

// The first character of the name. A name that does not start with valid
// UTF-8 (only possible through from_name) uses its first byte as the code.
FirstChar first_char(std::string_view name) {
  std::size_t invalid_len = 0;
  const std::size_t len = support::utf8_sequence_length(name, &invalid_len);
  const auto lead = static_cast<unsigned char>(name[0]);
  if (len <= 1) return {std::string(1, name[0]), lead};
  // Lead byte payload: 5, 4 or 3 bits for sequences of 2, 3 or 4 bytes.
  std::uint32_t code = lead & (0x7Fu >> len);
  for (std::size_t i = 1; i < len; ++i) code = (code << 6) | (static_cast<unsigned char>(name[i]) & 0x3Fu);
  return {std::string(name.substr(0, len)), code};
}

std::string to_hex(std::uint32_t code) {
  std::string out;
  do {
    out.insert(out.begin(), "0123456789abcdef"[code % 16]);
    code /= 16;
  } while (code != 0);
  return out;
}

}  // namespace

std::vector<std::string> search_dirs() {
  std::vector<std::string> dirs;
  if (auto terminfo = platform::env_var_bytes("TERMINFO")) dirs.push_back(*terminfo);
  if (auto list = platform::env_var("TERMINFO_DIRS")) {
    std::size_t start = 0;
    while (true) {
      const std::size_t colon = list->find(':', start);
      const std::string piece = list->substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      // An empty piece, leading and trailing ones included, is the default.
      dirs.push_back(piece.empty() ? default_dir : piece);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    return dirs;
  }
  if (auto home = platform::home_dir()) dirs.push_back(join(*home, ".terminfo"));
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", default_dir, "/boot/system/data/terminfo"})
    dirs.push_back(dir);
  return dirs;
}

std::optional<std::string> get_dbpath_for_term(std::string_view name, const FileSystem& fs) {
  if (name.empty()) return std::nullopt;
  const FirstChar first = first_char(name);
  for (const std::string& dir : search_dirs()) {
    if (!fs.exists(dir)) continue;
    std::string candidate = join(join(dir, first.text), name);
    if (fs.exists(candidate)) return candidate;
    // Case-insensitive file systems file entries under the hex code of the
    // first character instead (78/xterm).
    candidate = join(join(dir, to_hex(first.code)), name);
    if (fs.exists(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace harness::term::terminfo::searcher
