// Byte sources for the terminfo reader: the interface, an in-memory source and
// a buffering wrapper. Each reader is owned and used by one caller at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "harness/support/io_error.hpp"

namespace harness::term::terminfo {

class Reader {
 public:
  virtual ~Reader() = default;
  // Reads at most `size` bytes into `buffer`. Returns how many were read;
  // 0 means the input has ended. May fail with an Interrupted error, which
  // callers retry.
  virtual support::IoResult<std::size_t> read(char* buffer, std::size_t size) = 0;
};

// Reads from a byte string it does not own; the bytes must outlive it.
class MemoryReader final : public Reader {
 public:
  explicit MemoryReader(std::string_view bytes) : rest_(bytes) {}
  support::IoResult<std::size_t> read(char* buffer, std::size_t size) override;

 private:
  std::string_view rest_;
};

// Serves small reads from one larger read of the wrapped reader.
class BufferedReader final : public Reader {
 public:
  explicit BufferedReader(Reader& inner, std::size_t capacity = 8192) : inner_(inner), buffer_(capacity) {}
  support::IoResult<std::size_t> read(char* buffer, std::size_t size) override;

 private:
  Reader& inner_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // first unread byte in buffer_
  std::size_t end_ = 0;    // one past the last valid byte in buffer_
};

// Reads until `out` holds `size` more bytes or the input ends, growing `out`
// only as bytes arrive. Retries interrupted reads.
support::IoResult<void> read_up_to(Reader& reader, std::size_t size, std::string& out);

}  // namespace harness::term::terminfo
