// Test helper: the compiled-file writer.
#include "compiled_writer.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "harness/term/terminfo/cap_names.hpp"

namespace harness::term::testing {
namespace {

// Linear search of a name table; an unknown name throws invalid_argument, so a typo fails the test
// instead of writing some other index.
std::size_t index_of(std::span<const std::string_view> table, std::string_view name) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == name) return i;
  throw std::invalid_argument("unknown capability " + std::string(name));
}

template <class T>
void grow(std::vector<T>& values, std::size_t index, T fill) {
  // Only grows, filling new slots with `fill`; setting a lower index after a higher one keeps the
  // existing values.
  if (values.size() <= index) values.resize(index + 1, fill);
}

std::string le32(std::uint32_t value) {
  // Low 16 bits first, then high, giving the four bytes in little-endian order.
  return le16(static_cast<std::uint16_t>(value & 0xFFFF)) + le16(static_cast<std::uint16_t>(value >> 16));
}

std::uint16_t field(std::optional<std::int16_t> declared, std::size_t actual) {
  // A declared value wins even when it contradicts the data; either way the int16 is written as
  // its uint16 pattern, so -1 becomes 0xFFFF.
  return static_cast<std::uint16_t>(declared ? *declared : static_cast<std::int16_t>(actual));
}

}  // namespace

std::string le16(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

CompiledEntry& CompiledEntry::set_boolean(std::string_view name) {
  const std::size_t i = index_of(terminfo::boolean_names(), name);
  grow(booleans, i, std::uint8_t{0});
  booleans[i] = 1;
  return *this;
}

CompiledEntry& CompiledEntry::set_number(std::string_view name, std::uint32_t value) {
  const std::size_t i = index_of(terminfo::number_names(), name);
  // New gaps get the absent marker of the current width, so wide_numbers must be set before
  // set_number; otherwise a gap holds 0xFFFF, which the wide format reads as 65535.
  grow(numbers, i, wide_numbers ? 0xFFFFFFFFu : 0xFFFFu);
  numbers[i] = value;
  return *this;
}

CompiledEntry& CompiledEntry::set_string(std::string_view key, std::string_view value) {
  std::size_t i = 0;
  while (i < 414 && terminfo::string_key(i) != key) ++i;
  if (i == 414) throw std::invalid_argument("unknown string capability " + std::string(key));
  grow(offsets, i, std::uint16_t{0xFFFF});
  // The offset is the table's length before appending, and each value ends with its own NUL.
  offsets[i] = static_cast<std::uint16_t>(table.size());
  table += value;
  table.push_back('\0');
  return *this;
}

std::string CompiledEntry::bytes() const {
  // Defaults to 0432, or 01036 for 32-bit numbers, unless magic overrides it.
  std::string out = le16(magic ? *magic : (wide_numbers ? 01036 : 0432));
  const std::uint16_t names_field = field(names_size, names.size() + 1);
  const std::uint16_t bool_field = field(bool_count, booleans.size());
  out += le16(names_field);
  out += le16(bool_field);
  out += le16(field(num_count, numbers.size()));
  out += le16(field(string_count, offsets.size()));
  out += le16(field(table_size, table.size()));
  out += names;
  out.push_back('\0');
  for (std::uint8_t b : booleans) out.push_back(static_cast<char>(b));
  // Padding follows the header's declared sizes, with 0xFFFF counted as 0, not the bytes written:
  // names 21 plus 5 booleans is 26, even, so none; names 3 plus 2 booleans is 5, so one byte.
  const auto declared = [](std::uint16_t value) { return value == 0xFFFF ? 0u : unsigned{value}; };
  if ((declared(names_field) + declared(bool_field)) % 2 != 0) out.push_back(static_cast<char>(padding_byte));
  for (std::uint32_t n : numbers) out += wide_numbers ? le32(n) : le16(static_cast<std::uint16_t>(n));
  for (std::uint16_t o : offsets) out += le16(o);
  out += table;
  out += trailer;
  return out;
}

void CompiledEntry::write_to(const std::string& path) const {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path, std::ios::binary);
  const std::string data = bytes();
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace harness::term::testing
