// Loading a TermInfo: TERM and MSYSCON, the search, opening and parsing.
#include "harness/term/terminfo/term_info.hpp"

#include "harness/platform/env.hpp"
#include "harness/term/terminfo/parser/compiled.hpp"
#include "harness/term/terminfo/searcher.hpp"

namespace harness::term::terminfo {

std::string Error::message() const {
  switch (kind_) {
    case Kind::TermNotSet: return "TERM environment variable not set";
    case Kind::Malformed: return "malformed terminfo file: " + text_;
    case Kind::Io: return io_.display();
  }
  return {};
}

const std::string* TermInfo::string_cap(std::string_view name) const {
  const auto found = strings.find(std::string(name));
  return found == strings.end() ? nullptr : &found->second;
}

std::optional<std::uint32_t> TermInfo::number_cap(std::string_view name) const {
  const auto found = numbers.find(std::string(name));
  if (found == numbers.end()) return std::nullopt;
  return found->second;
}

std::expected<TermInfo, Error> TermInfo::from_env(const FileSystem& fs) {
  const auto term = platform::env_var("TERM");
  if (!term) return std::unexpected(Error::term_not_set());
  // Under mintty any failure, not only a missing file, gives the built-in
  // entry; an unset TERM does not get that far.
  auto loaded = from_name(*term, fs);
  if (!loaded && platform::env_var_bytes("MSYSCON") == "mintty.exe") return parser::compiled::msys_terminfo();
  return loaded;
}

std::expected<TermInfo, Error> TermInfo::from_name(std::string_view name, const FileSystem& fs) {
  const auto path = searcher::get_dbpath_for_term(name, fs);
  if (!path)
    return std::unexpected(
        Error::io(support::IoError::custom(support::IoErrorKind::NotFound, "terminfo file not found")));
  return from_path(*path, fs);
}

std::expected<TermInfo, Error> TermInfo::from_path(const std::string& path, const FileSystem& fs) {
  auto file = fs.open_read(path);
  if (!file) return std::unexpected(Error::io(std::move(file).error()));
  // The parser reads a few bytes at a time; one buffer saves the calls.
  BufferedReader reader(**file);
  auto parsed = parser::compiled::parse(reader);
  if (!parsed) return std::unexpected(Error::malformed(std::move(parsed).error()));
  return std::move(*parsed);
}

}  // namespace harness::term::terminfo
