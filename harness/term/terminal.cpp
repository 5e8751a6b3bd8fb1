// The derived stream operation of every Terminal, and the factory of the
// standard-output terminal.
#include "harness/term/terminal.hpp"

#include <algorithm>

#include "harness/term/terminfo_terminal.hpp"

namespace harness::term {

support::IoResult<void> Terminal::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    auto written = write(bytes);
    if (!written) {
      if (written.error().kind == support::IoErrorKind::Interrupted) continue;
      return std::unexpected(std::move(written).error());
    }
    if (*written == 0)
      return support::io_fail(
          support::IoError::custom(support::IoErrorKind::WriteZero, "failed to write whole buffer"));
    bytes.remove_prefix(std::min(*written, bytes.size()));
  }
  return {};
}

std::unique_ptr<Terminal> stdout() {
  auto terminal = TerminfoTerminal::from_env(stdout_sink());
  if (!terminal) return nullptr;
  return std::make_unique<TerminfoTerminal>(std::move(*terminal));
}

}  // namespace harness::term
