// One parsed terminfo entry (TermInfo), the errors of loading one, and the
// loaders: from the environment, by terminal name, or from a file.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/support/io_error.hpp"
#include "harness/term/terminfo/file_system.hpp"

namespace harness::term::terminfo {

// Why an entry could not be loaded.
class Error {
 public:
  enum class Kind {
    TermNotSet,  // TERM is unset or not valid text
    Malformed,   // the file was read but rejected; text() says why
    Io,          // no file was found, or it could not be opened
  };

  static Error term_not_set() { return Error(Kind::TermNotSet, {}, {}); }
  static Error malformed(std::string text) { return Error(Kind::Malformed, std::move(text), {}); }
  static Error io(support::IoError error) { return Error(Kind::Io, {}, std::move(error)); }

  Kind kind() const { return kind_; }
  // The rejection message of a Malformed error.
  const std::string& text() const { return text_; }
  // The I/O error of an Io error.
  const support::IoError& io_error() const { return io_; }
  // A readable description of any kind.
  std::string message() const;

 private:
  Error(Kind kind, std::string text, support::IoError io)
      : kind_(kind), text_(std::move(text)), io_(std::move(io)) {}
  Kind kind_;
  std::string text_;
  support::IoError io_;
};

// A parsed entry. Owned by whoever loaded it; never shared between threads.
struct TermInfo {
  std::vector<std::string> names;                  // from the names section, in file order
  std::map<std::string, bool> booleans;            // present booleans; every value is true
  std::map<std::string, std::uint32_t> numbers;    // present numbers
  std::map<std::string, std::string> strings;      // present strings, raw bytes without NUL

  // The string capability, or null when absent.
  const std::string* string_cap(std::string_view name) const;
  // The number capability, or nothing when absent.
  std::optional<std::uint32_t> number_cap(std::string_view name) const;

  // Loads the entry of the terminal named by TERM. When that fails and
  // MSYSCON is "mintty.exe", returns the built-in entry instead (but an
  // unset TERM stays TermNotSet).
  static std::expected<TermInfo, Error> from_env(const FileSystem& fs = os_file_system());
  // Finds the terminal's file (searcher::get_dbpath_for_term) and loads it;
  // no file gives Io("terminfo file not found", NotFound).
  static std::expected<TermInfo, Error> from_name(std::string_view name, const FileSystem& fs = os_file_system());
  // Opens and parses one compiled file: an open failure is Io, a rejected
  // file Malformed.
  static std::expected<TermInfo, Error> from_path(const std::string& path, const FileSystem& fs = os_file_system());

  bool operator==(const TermInfo&) const = default;
};

}  // namespace harness::term::terminfo
