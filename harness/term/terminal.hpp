// The colour terminal seen by the console formatters: an output byte stream
// with a foreground colour and a reset, the colour numbers they use, and the
// sink a terminal writes its bytes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "harness/support/io_error.hpp"

namespace harness::term {

// A colour in the terminfo numbering: 0-7 black, red, green, yellow, blue,
// magenta, cyan, white; 8-15 their bright forms.
using Color = std::uint32_t;

inline constexpr Color RED = 1;
inline constexpr Color GREEN = 2;
inline constexpr Color YELLOW = 3;
inline constexpr Color CYAN = 6;

// Owned through this interface by its user (a formatter's output location);
// may move between threads but is used by one thread at a time, so it has
// no lock of its own.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Writes some of the bytes; returns how many were accepted.
  virtual support::IoResult<std::size_t> write(std::string_view bytes) = 0;
  virtual support::IoResult<void> flush() = 0;
  // Sets the foreground colour. Returns whether anything was written.
  virtual support::IoResult<bool> fg(Color color) = 0;
  // Restores the default attributes. Returns whether anything was written.
  virtual support::IoResult<bool> reset() = 0;

  // Writes every byte through write(): retries Interrupted errors, fails on
  // any other error, and with a WriteZero error when a write accepts nothing.
  support::IoResult<void> write_all(std::string_view bytes);
};

// Where a terminal's bytes go: the real standard output, or a test's buffer.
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

// A colour terminal over the real standard output, built from the entry
// named by TERM; null when no entry can be loaded. Loads the entry anew on
// every call and does not check whether standard output is a terminal.
std::unique_ptr<Terminal> stdout();

}  // namespace harness::term
