// The in-memory and buffering readers, and the bounded read helper.
#include "harness/term/terminfo/reader.hpp"

#include <algorithm>
#include <cstring>

namespace harness::term::terminfo {

support::IoResult<std::size_t> MemoryReader::read(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, rest_.size());
  if (count != 0) std::memcpy(buffer, rest_.data(), count);
  rest_.remove_prefix(count);
  return count;
}

support::IoResult<std::size_t> BufferedReader::read(char* buffer, std::size_t size) {
  if (size == 0) return std::size_t{0};
  if (begin_ == end_) {
    // A request at least as large as the buffer gains nothing from it.
    if (size >= buffer_.size()) return inner_.read(buffer, size);
    auto filled = inner_.read(buffer_.data(), buffer_.size());
    if (!filled) return filled;
    begin_ = 0;
    end_ = *filled;
    if (end_ == 0) return std::size_t{0};
  }
  const std::size_t count = std::min(size, end_ - begin_);
  std::memcpy(buffer, buffer_.data() + begin_, count);
  begin_ += count;
  return count;
}

support::IoResult<void> read_up_to(Reader& reader, std::size_t size, std::string& out) {
  // Grows by chunks, so a size field that lies costs no more memory than
  // the bytes that really arrive.
  constexpr std::size_t chunk = 4096;
  std::size_t remaining = size;
  while (remaining > 0) {
    const std::size_t want = std::min(remaining, chunk);
    const std::size_t old_size = out.size();
    out.resize(old_size + want);
    auto got = reader.read(out.data() + old_size, want);
    if (!got) {
      out.resize(old_size);
      if (got.error().kind == support::IoErrorKind::Interrupted) continue;
      return std::unexpected(std::move(got).error());
    }
    const std::size_t count = std::min(*got, want);
    out.resize(old_size + count);
    if (count == 0) break;
    remaining -= count;
  }
  return {};
}

}  // namespace harness::term::terminfo
