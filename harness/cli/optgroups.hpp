// The table of command-line options: one declaration that drives both the
// parser and the help text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace harness::cli {

// How often an option may occur and whether it takes a value.
enum class OptKind {
  Flag,        // no value; at most once
  Option,      // one value; at most once
  Repeatable,  // one value each time; any number of times
};

// One row of the table. At least one of the two names is present; all text
// is static.
struct OptGroup {
  char short_name = '\0';       // '\0' when the row has none
  std::string_view long_name;   // empty when the row has none, else 2+ bytes
  OptKind kind = OptKind::Flag;
  std::string_view hint;        // the value placeholder shown in the help text
  std::string_view description;

  bool has_short() const { return short_name != '\0'; }
  bool has_long() const { return !long_name.empty(); }
  bool takes_value() const { return kind != OptKind::Flag; }
  // The name messages use: the long name, or the short one when absent.
  std::string display_name() const { return has_long() ? std::string(long_name) : std::string(1, short_name); }
};

// The 23 documented rows, in help-text order.
std::span<const OptGroup> optgroups();

// The table the parser uses: the 23 rows followed by the hidden "nocapture"
// flag, which the help text never shows.
std::span<const OptGroup> parse_optgroups();

}  // namespace harness::cli
