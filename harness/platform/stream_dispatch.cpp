// Routes the iostreams and C standard streams through the capture dispatch:
// unbuffered, so each write is attributed to the thread that made it.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include "harness/platform/capture.hpp"
#include "harness/platform/stdio.hpp"

namespace harness::platform {
namespace {

enum class Target { Out, Err };

support::IoResult<void> dispatch(Target target, std::string_view bytes) {
  return target == Target::Out ? write_stdout(bytes) : write_stderr(bytes);
}

// An unbuffered streambuf: every insertion goes straight to the dispatch on
// the calling thread. Holds no state besides its target, so one instance may
// serve all threads.
class DispatchBuf final : public std::streambuf {
 public:
  explicit DispatchBuf(Target target) : target_(target) {}

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    if (count <= 0) return 0;
    const auto bytes = std::string_view(data, static_cast<std::size_t>(count));
    return dispatch(target_, bytes) ? count : 0;
  }

  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char byte = traits_type::to_char_type(ch);
    return dispatch(target_, std::string_view(&byte, 1)) ? ch : traits_type::eof();
  }

  // A flush of the stream also writes out what standard output buffers.
  int sync() override {
    if (target_ == Target::Out && !current_output_capture()) return stdout_flush() ? 0 : -1;
    return 0;
  }

 private:
  const Target target_;
};

// The wide form: each character is written as UTF-8 (a value that is no
// Unicode scalar value as U+FFFD), so wide output lands in the same capture.
class WideDispatchBuf final : public std::wstreambuf {
 public:
  explicit WideDispatchBuf(Target target) : target_(target) {}

 protected:
  std::streamsize xsputn(const wchar_t* data, std::streamsize count) override {
    if (count <= 0) return 0;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count));
    for (std::streamsize i = 0; i < count; ++i) append_utf8(bytes, data[i]);
    return dispatch(target_, bytes) ? count : 0;
  }

  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    std::string bytes;
    append_utf8(bytes, traits_type::to_char_type(ch));
    return dispatch(target_, bytes) ? ch : traits_type::eof();
  }

  int sync() override { return 0; }

 private:
  static void append_utf8(std::string& out, wchar_t wide) {
    auto c = static_cast<std::uint32_t>(wide);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    const auto byte = [&out](std::uint32_t bits) { out += static_cast<char>(bits); };
    if (c < 0x80) {
      byte(c);
    } else if (c < 0x800) {
      byte(0xC0 | c >> 6);
      byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      byte(0xE0 | c >> 12);
      byte(0x80 | (c >> 6 & 0x3F));
      byte(0x80 | (c & 0x3F));
    } else {
      byte(0xF0 | c >> 18);
      byte(0x80 | (c >> 12 & 0x3F));
      byte(0x80 | (c >> 6 & 0x3F));
      byte(0x80 | (c & 0x3F));
    }
  }

  const Target target_;
};

// The cookie names the target; glibc calls this with the FILE locked.
ssize_t cookie_write(void* cookie, const char* data, std::size_t size) {
  const Target target = cookie == nullptr ? Target::Out : Target::Err;
  auto written = dispatch(target, std::string_view(data, size));
  if (!written) {
    errno = written.error().code != 0 ? written.error().code : EIO;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

FILE* open_dispatch_file(Target target) {
  cookie_io_functions_t functions{};
  functions.write = cookie_write;
  void* cookie = target == Target::Out ? nullptr : reinterpret_cast<void*>(1);
  FILE* file = ::fopencookie(cookie, "w", functions);
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

// The dispatch buffers; leaked: the streams stay in use during static
// destruction and exit.
template <class Buf, Target target>
Buf* buffer() {
  static auto* const buf = new Buf(target);
  return buf;
}

// Flushes the stream's buffer when it is not `ours`, then puts ours in.
template <class Stream, class Buf>
void point_at(Stream& stream, Buf* ours) {
  if (stream.rdbuf() == ours) return;
  stream.flush();
  stream.rdbuf(ours);
}

void point_iostreams() {
  point_at(std::cout, buffer<DispatchBuf, Target::Out>());
  point_at(std::cerr, buffer<DispatchBuf, Target::Err>());
  point_at(std::clog, buffer<DispatchBuf, Target::Err>());
  point_at(std::wcout, buffer<WideDispatchBuf, Target::Out>());
  point_at(std::wcerr, buffer<WideDispatchBuf, Target::Err>());
  point_at(std::wclog, buffer<WideDispatchBuf, Target::Err>());
}

std::atomic<bool> installed{false};

void install() {
  point_iostreams();
  std::fflush(stdout);
  std::fflush(stderr);
  // glibc's stdout and stderr are assignable variables that printf, puts
  // and putchar read on every call; on failure the old stream stays.
  if (FILE* out = open_dispatch_file(Target::Out)) stdout = out;
  if (FILE* err = open_dispatch_file(Target::Err)) stderr = err;
  installed.store(true, std::memory_order_release);
}

}  // namespace

void install_stream_dispatch() {
  static std::once_flag once;
  std::call_once(once, install);
}

void repair_stream_dispatch() {
  if (!installed.load(std::memory_order_acquire)) return;
  point_iostreams();
}

}  // namespace harness::platform

// The streams above stay synchronised with C stdio whatever a test asks:
// the library's unsynchronised streams would write through the dispatch
// FILE, which has no descriptor, and every later line would be lost. Weak,
// so that a program that links the C++ library statically keeps its own.
__attribute__((weak)) bool std::ios_base::sync_with_stdio(bool sync) {
  static std::atomic<bool> synced{true};
  return synced.exchange(sync);
}
