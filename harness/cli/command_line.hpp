// The first stage of option parsing: splits the arguments into occurrences
// of the table's rows and free arguments, and rejects malformed command
// lines with fixed messages.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/cli/optgroups.hpp"

namespace harness::cli {

// The scanned command line. Occurrences are kept per row of the table, in
// command-line order; a flag's occurrence carries no value.
class CommandLine {
 public:
  using Occurrence = std::optional<std::string>;

  CommandLine(std::span<const OptGroup> table, std::vector<std::vector<Occurrence>> occurrences,
              std::vector<std::string> free)
      : table_(table), occurrences_(std::move(occurrences)), free_(std::move(free)) {}

  // Rows are named by their long name, or by their short name when the long
  // one is absent ("Z"); a one-byte name also finds the row with that short
  // name ("h"). Naming no row is a programming error and ends the process.
  bool present(std::string_view name) const { return !occurrences_of(name).empty(); }
  // The first value given for the row, if any.
  std::optional<std::string> value(std::string_view name) const;
  // Every value given for the row, in command-line order.
  std::vector<std::string> values(std::string_view name) const;
  // The free arguments, in command-line order (those after "--" included).
  const std::vector<std::string>& free() const { return free_; }

 private:
  const std::vector<Occurrence>& occurrences_of(std::string_view name) const;

  std::span<const OptGroup> table_;
  std::vector<std::vector<Occurrence>> occurrences_;  // one list per row of table_
  std::vector<std::string> free_;
};

// Scans `args` (the program name already removed) against `table`. On
// failure returns the message of the leftmost malformed argument, or, when
// every argument scanned, of the first row in table order given more than
// once without being repeatable.
std::expected<CommandLine, std::string> scan_command_line(std::span<const OptGroup> table,
                                                          std::span<const std::string> args);

}  // namespace harness::cli
