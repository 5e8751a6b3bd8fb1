/*
 * Sends bytes to one of two sinks: a terminal object or a raw output. stdout_location picks the
 * terminal when term::stdout gives one, and otherwise writes plain standard output through the
 * platform calls. LockedStdoutOutput takes the standard-output mutex when it is built and keeps it
 * for its lifetime, so its writes and flushes all happen under that lock.
 */
#include "harness/formatters/output_location.hpp"

#include "harness/platform/stdio.hpp"

namespace harness::formatters {

IoResult<void> StdoutOutput::write_all(std::string_view bytes) { return platform::stdout_write_all(bytes); }

IoResult<void> StdoutOutput::flush() { return platform::stdout_flush_for_reader(); }

LockedStdoutOutput::LockedStdoutOutput() : lock_(platform::stdout_mutex()) {}

IoResult<void> LockedStdoutOutput::write_all(std::string_view bytes) { return platform::stdout_write_all(bytes); }

IoResult<void> LockedStdoutOutput::flush() { return platform::stdout_flush_for_reader(); }

OutputLocation OutputLocation::term(std::unique_ptr<term::Terminal> terminal) {
  OutputLocation location;
  location.terminal_ = std::move(terminal);
  return location;
}

OutputLocation OutputLocation::raw(std::unique_ptr<RawOutput> output) {
  OutputLocation location;
  location.raw_ = std::move(output);
  return location;
}

IoResult<void> OutputLocation::write_all(std::string_view bytes) {
  // term() sets only terminal_ and raw() only raw_, so the branch follows the factory that made
  // the location.
  if (terminal_) return terminal_->write_all(bytes);
  return raw_->write_all(bytes);
}

IoResult<void> OutputLocation::flush() {
  if (terminal_) return terminal_->flush();
  return raw_->flush();
}

OutputLocation stdout_location() {
  if (auto terminal = term::stdout()) return OutputLocation::term(std::move(terminal));
  return OutputLocation::raw(std::make_unique<StdoutOutput>());
}

}  // namespace harness::formatters
