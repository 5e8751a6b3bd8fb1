// The writing blocks shared by the pretty and terse formats: every piece is
// written and flushed at once, words optionally coloured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/console/test_state.hpp"
#include "harness/formatters/output_location.hpp"
#include "harness/model/test_desc.hpp"

namespace harness::formatters {

class ConsoleWriter {
 public:
  ConsoleWriter(OutputLocation out, bool use_color) : out_(std::move(out)), use_color_(use_color) {}

  // Writes the text, then flushes.
  IoResult<void> write_plain(std::string_view text);
  // The word in the foreground colour (only on a terminal with colour on),
  // then a colour reset and a flush.
  IoResult<void> write_pretty(std::string_view word, std::uint32_t color);

  bool use_color() const { return use_color_; }
  OutputLocation& out() { return out_; }

 private:
  OutputLocation out_;
  bool use_color_;
};

// "test <padded name> ... " or "test <padded name> - <mode> ... ".
std::string test_name_text(const model::TestDesc& desc, std::size_t max_name_len);

// "\nrunning N test(s)[ (shuffle seed: S)]\n".
std::string run_start_text(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed);

// "test <name> has been running for over 60 seconds\n".
std::string timeout_text(const model::TestDesc& desc);

// The heading, the stdout sections of the entries in list order, the
// heading again and the sorted names.
IoResult<void> write_results(ConsoleWriter& writer, const std::vector<console::KeptOutput>& entries,
                             std::string_view heading_text);

// ". P passed; F failed; I ignored; M measured; N filtered out[; finished in T]"
// after "\ntest result: " and the coloured verdict, then "\n\n".
IoResult<void> write_summary(ConsoleWriter& writer, const console::ConsoleTestState& state, bool success);

// "all doctests ran in T.TTs; merged doctests compilation took C.CCs\n".
std::string merged_doctests_text(double total, double compilation);

}  // namespace harness::formatters
