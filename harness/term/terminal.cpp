// The derived stream operation of every Terminal, the standard-output sink,
// and the factory of the standard-output terminal.
#include "harness/term/terminal.hpp"

#include <algorithm>

#include "harness/platform/stdio.hpp"
#include "harness/term/terminfo_terminal.hpp"

namespace harness::term {
namespace {

// Stateless; the standard-output lock and buffer live in platform/stdio.
class StdoutSink final : public OutputSink {
 public:
  support::IoResult<void> write_all(std::string_view bytes) override { return platform::stdout_write_all(bytes); }
  // A partial line shows at once only on a terminal (see platform/stdio).
  support::IoResult<void> flush() override { return platform::stdout_flush_for_reader(); }
};

}  // namespace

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

std::unique_ptr<OutputSink> stdout_sink() { return std::make_unique<StdoutSink>(); }

std::unique_ptr<Terminal> stdout() {
  auto terminal = TerminfoTerminal::from_env(stdout_sink());
  if (!terminal) return nullptr;
  return std::make_unique<TerminfoTerminal>(std::move(*terminal));
}

}  // namespace harness::term
