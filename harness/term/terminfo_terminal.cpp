// TerminfoTerminal: colour changes and resets expanded from the entry's
// capabilities and written to the sink.
#include "harness/term/terminfo_terminal.hpp"

#include <array>

#include "harness/term/terminfo/padding.hpp"

namespace harness::term {

using support::IoResult;
using terminfo::parm::Param;

std::optional<TerminfoTerminal> TerminfoTerminal::from_env(std::unique_ptr<OutputSink> out,
                                                           const terminfo::FileSystem& fs) {
  auto info = terminfo::TermInfo::from_env(fs);
  if (!info) return std::nullopt;
  return TerminfoTerminal(std::move(out), std::move(*info));
}

TerminfoTerminal::TerminfoTerminal(std::unique_ptr<OutputSink> out, terminfo::TermInfo info)
    : color_count_(0), out_(std::move(out)), info_(std::move(info)) {
  if (info_.string_cap("setaf") != nullptr && info_.string_cap("setab") != nullptr)
    color_count_ = info_.number_cap("colors").value_or(0);
}

// The sink takes everything or fails, so a write is never partial.
IoResult<std::size_t> TerminfoTerminal::write(std::string_view bytes) {
  if (auto written = out_->write_all(bytes); !written) return std::unexpected(std::move(written).error());
  return bytes.size();
}

IoResult<void> TerminfoTerminal::flush() { return out_->flush(); }

// A terminal with 8 colours shows bright colours as their plain forms.
Color TerminfoTerminal::dim_if_necessary(Color color) const {
  if (color >= 8 && color < 16 && color >= color_count_) return color - 8;
  return color;
}

IoResult<bool> TerminfoTerminal::fg(Color color) {
  const Color effective = dim_if_necessary(color);
  if (effective >= color_count_) return false;
  // Colours beyond the 32-bit signed range wrap like any other parameter.
  const std::array<Param, 1> params{static_cast<Param>(effective)};
  return apply_cap("setaf", params);
}

IoResult<bool> TerminfoTerminal::reset() {
  for (const char* name : {"sgr0", "sgr", "op"}) {
    // Only the first capability present is used, even if it fails to expand.
    if (const std::string* cap = info_.string_cap(name)) return write_expansion(*cap, {});
  }
  return false;
}

IoResult<bool> TerminfoTerminal::apply_cap(std::string_view name, std::span<const Param> params) {
  const std::string* cap = info_.string_cap(name);
  if (cap == nullptr) return false;
  return write_expansion(*cap, params);
}

IoResult<bool> TerminfoTerminal::write_expansion(const std::string& cap, std::span<const Param> params) {
  // Fresh variables: nothing carries over from one escape to the next.
  terminfo::parm::Variables vars;
  auto expansion = terminfo::parm::expand(cap, params, vars);
  if (!expansion)
    return support::io_fail(support::IoError::custom(support::IoErrorKind::InvalidData, std::move(expansion).error()));
  // A terminal would show a delay marker as text.
  if (auto written = out_->write_all(terminfo::strip_padding(*expansion)); !written)
    return std::unexpected(std::move(written).error());
  return true;
}

}  // namespace harness::term
