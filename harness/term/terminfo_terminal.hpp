// TerminfoTerminal: the Terminal whose escape sequences come from a terminfo
// entry ("setaf", "sgr0", "sgr", "op", "colors").
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "harness/term/terminal.hpp"
#include "harness/term/terminfo/file_system.hpp"
#include "harness/term/terminfo/parm.hpp"
#include "harness/term/terminfo/term_info.hpp"

namespace harness::term {

class TerminfoTerminal final : public Terminal {
 public:
  // Loads the entry with TermInfo::from_env; nothing when that fails (the
  // error is dropped).
  static std::optional<TerminfoTerminal> from_env(std::unique_ptr<OutputSink> out,
                                                  const terminfo::FileSystem& fs = terminfo::os_file_system());

  // color_count is "colors" when the entry has both "setaf" and "setab",
  // otherwise 0.
  TerminfoTerminal(std::unique_ptr<OutputSink> out, terminfo::TermInfo info);

  // Passes the bytes to the sink unchanged; accepts all or fails.
  support::IoResult<std::size_t> write(std::string_view bytes) override;
  support::IoResult<void> flush() override;
  // Writes "setaf" for the colour after dim_if_necessary; false, writing
  // nothing, when the colour is not below color_count.
  support::IoResult<bool> fg(Color color) override;
  // Writes the first of "sgr0", "sgr", "op" that the entry has, expanded
  // with no parameters; false when it has none.
  support::IoResult<bool> reset() override;

  // A bright colour (8-15) the terminal lacks becomes its plain form.
  Color dim_if_necessary(Color color) const;
  // Expands the string capability and writes it in one call. False when the
  // capability is absent; an InvalidData error carrying the expansion's
  // message when it does not expand.
  support::IoResult<bool> apply_cap(std::string_view name, std::span<const terminfo::parm::Param> params);

  std::uint32_t color_count() const { return color_count_; }
  const terminfo::TermInfo& info() const { return info_; }

 private:
  support::IoResult<bool> write_expansion(const std::string& cap, std::span<const terminfo::parm::Param> params);

  std::uint32_t color_count_;
  std::unique_ptr<OutputSink> out_;
  terminfo::TermInfo info_;
};

}  // namespace harness::term
