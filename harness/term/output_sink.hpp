// Where a terminal's bytes go: the real standard output, or a test's buffer.
#pragma once

#include <memory>
#include <string_view>

#include "harness/support/io_error.hpp"

namespace harness::term {

// Owned by the terminal that writes to it.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes all bytes in one call, or fails.
  virtual support::IoResult<void> write_all(std::string_view bytes) = 0;
  virtual support::IoResult<void> flush() = 0;
};

// The process's standard output. Every write takes the standard-output lock
// for that call only; writes are unbuffered, so flush does nothing.
std::unique_ptr<OutputSink> stdout_sink();

}  // namespace harness::term
