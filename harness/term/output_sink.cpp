// The standard-output sink of the terminal.
#include "harness/term/output_sink.hpp"

#include "harness/platform/stdio.hpp"

namespace harness::term {
namespace {

// Stateless; the standard-output lock lives in platform::stdout_write_all.
class StdoutSink final : public OutputSink {
 public:
  support::IoResult<void> write_all(std::string_view bytes) override { return platform::stdout_write_all(bytes); }
  // Writes go straight to the descriptor; nothing is held back.
  support::IoResult<void> flush() override { return {}; }
};

}  // namespace

std::unique_ptr<OutputSink> stdout_sink() { return std::make_unique<StdoutSink>(); }

}  // namespace harness::term
