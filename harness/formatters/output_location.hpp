// Where a formatter writes: a colour terminal on standard output, or a plain
// byte stream.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "harness/support/io_error.hpp"
#include "harness/term/terminal.hpp"

namespace harness::formatters {

using support::IoResult;

// A plain output stream.
class RawOutput {
 public:
  virtual ~RawOutput() = default;
  virtual IoResult<void> write_all(std::string_view bytes) = 0;
  virtual IoResult<void> flush() = 0;
};

// The process's standard output; its lock is taken per write.
class StdoutOutput final : public RawOutput {
 public:
  IoResult<void> write_all(std::string_view bytes) override;
  IoResult<void> flush() override;
};

// Standard output with its lock held for the object's whole life.
class LockedStdoutOutput final : public RawOutput {
 public:
  LockedStdoutOutput();
  IoResult<void> write_all(std::string_view bytes) override;
  IoResult<void> flush() override;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

class OutputLocation {
 public:
  static OutputLocation term(std::unique_ptr<term::Terminal> terminal);
  static OutputLocation raw(std::unique_ptr<RawOutput> output);

  bool is_term() const { return terminal_ != nullptr; }
  // The terminal of a Term location, null for Raw.
  term::Terminal* terminal() const { return terminal_.get(); }

  IoResult<void> write_all(std::string_view bytes);
  IoResult<void> flush();

 private:
  std::unique_ptr<term::Terminal> terminal_;
  std::unique_ptr<RawOutput> raw_;
};

// A terminal on standard output when one can be made, else plain standard
// output.
OutputLocation stdout_location();

}  // namespace harness::formatters
