/*
 * Holds the console formats' shared output pieces. ConsoleWriter flushes after every write, and
 * colours a word only when standard output is a terminal and colour is on. The text helpers build
 * the lines that callers pass to write_plain. write_results prints the kept outputs in entry
 * order, then the names sorted.
 */
#include "harness/formatters/console_writer.hpp"

#include <algorithm>

#include "harness/support/numbers.hpp"
#include "harness/support/utf8.hpp"

namespace harness::formatters {

IoResult<void> ConsoleWriter::write_plain(std::string_view text) {
  HARNESS_TRY(out_.write_all(text));
  return out_.flush();
}

IoResult<void> ConsoleWriter::write_pretty(std::string_view word, std::uint32_t color) {
  term::Terminal* terminal = out_.terminal();
  // Without a terminal, or with colour off, the word goes out as plain text, so the same call
  // works for pipes and files.
  if (terminal == nullptr || !use_color_) return write_plain(word);
  HARNESS_TRY(terminal->fg(color));
  HARNESS_TRY(terminal->write_all(word));
  HARNESS_TRY(terminal->reset());
  return terminal->flush();
}

std::string test_name_text(const model::TestDesc& desc, std::size_t max_name_len) {
  std::string text = "test " + desc.padded_name(max_name_len, desc.name.padding());
  if (const auto mode = desc.test_mode()) {
    text += " - ";
    text += *mode;
  }
  text += " ... ";
  return text;
}

std::string run_start_text(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) {
  // For example, a count of 1 gives "\nrunning 1 test\n", and a count of 3 with seed 7 gives
  // "\nrunning 3 tests (shuffle seed: 7)\n".
  std::string text = "\nrunning " + std::to_string(test_count) + (test_count == 1 ? " test" : " tests");
  if (shuffle_seed) text += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
  text += "\n";
  return text;
}

std::string timeout_text(const model::TestDesc& desc) {
  return "test " + std::string(desc.name.as_slice()) + " has been running for over 60 seconds\n";
}

IoResult<void> write_results(ConsoleWriter& writer, const std::vector<console::KeptOutput>& entries,
                             std::string_view heading_text) {
  HARNESS_TRY(writer.write_plain(heading_text));
  std::vector<std::string_view> names;
  names.reserve(entries.size());
  std::string sections;
  for (const auto& [desc, output] : entries) {
    names.push_back(desc.name.as_slice());
    // A test with no output appears only in the name list, never as a stdout section.
    if (output.empty()) continue;
    sections += "---- ";
    sections += desc.name.as_slice();
    sections += " stdout ----\n";
    sections += support::from_utf8_lossy(output);
    sections += "\n";
  }
  // The blank line is written only when at least one section exists, so a run with no output shows
  // the heading twice in a row.
  if (!sections.empty()) {
    HARNESS_TRY(writer.write_plain("\n"));
    HARNESS_TRY(writer.write_plain(sections));
  }
  HARNESS_TRY(writer.write_plain(heading_text));
  // Only the names are sorted, by bytes; the sections above stay in entry order. The views point
  // into the entries, which outlive this call.
  std::stable_sort(names.begin(), names.end());
  for (const auto name : names) HARNESS_TRY(writer.write_plain("    " + std::string(name) + "\n"));
  return {};
}

IoResult<void> write_summary(ConsoleWriter& writer, const console::ConsoleTestState& state, bool success) {
  HARNESS_TRY(writer.write_plain("\ntest result: "));
  if (success) {
    HARNESS_TRY(writer.write_pretty("ok", term::GREEN));
  } else {
    HARNESS_TRY(writer.write_pretty("FAILED", term::RED));
  }
  // For example: ". 5 passed; 1 failed; 0 ignored; 0 measured; 2 filtered out".
  HARNESS_TRY(writer.write_plain(". " + std::to_string(state.passed) + " passed; " + std::to_string(state.failed) +
                                 " failed; " + std::to_string(state.ignored) + " ignored; " +
                                 std::to_string(state.measured) + " measured; " + std::to_string(state.filtered_out) +
                                 " filtered out"));
  // The time is appended only when the state has one.
  if (state.exec_time) HARNESS_TRY(writer.write_plain("; finished in " + state.exec_time->to_string()));
  return writer.write_plain("\n\n");
}

std::string merged_doctests_text(double total, double compilation) {
  return "all doctests ran in " + support::format_fixed(total, 2) + "s; merged doctests compilation took " +
         support::format_fixed(compilation, 2) + "s\n";
}

}  // namespace harness::formatters
