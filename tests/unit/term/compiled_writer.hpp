// Test helper: assembles compiled terminfo files byte by byte, so tests can
// state exactly what is on disk, including lying headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harness::term::testing {

// One compiled entry. Header fields left unset are derived from the data.
struct CompiledEntry {
  bool wide_numbers = false;        // 32-bit numbers (magic 01036)
  std::optional<std::uint16_t> magic;
  std::string names = "test|a test terminal";
  std::vector<std::uint8_t> booleans;
  std::vector<std::uint32_t> numbers;   // written at the width of the format
  std::vector<std::uint16_t> offsets;
  std::string table;
  std::string trailer;              // bytes after the string table
  std::uint8_t padding_byte = 0xA5; // the value is not checked by readers

  std::optional<std::int16_t> names_size;
  std::optional<std::int16_t> bool_count;
  std::optional<std::int16_t> num_count;
  std::optional<std::int16_t> string_count;
  std::optional<std::int16_t> table_size;

  // Capabilities by name, placed at their index; gaps are absent.
  CompiledEntry& set_boolean(std::string_view name);
  CompiledEntry& set_number(std::string_view name, std::uint32_t value);
  // `key` is the short name, or the long name for "_" entries.
  CompiledEntry& set_string(std::string_view key, std::string_view value);

  // The file's bytes. The padding byte follows the declared sizes.
  std::string bytes() const;
  // Writes bytes() to the path, creating parent directories.
  void write_to(const std::string& path) const;
};

// A little-endian 16-bit value as two bytes.
std::string le16(std::uint16_t value);

}  // namespace harness::term::testing
