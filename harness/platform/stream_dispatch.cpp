// Routes the iostreams and C standard streams through the capture dispatch:
// unbuffered, so each write is attributed to the thread that made it.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <streambuf>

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

void install() {
  // Leaked: the streams stay in use during static destruction and exit.
  static auto* out_buf = new DispatchBuf(Target::Out);
  static auto* err_buf = new DispatchBuf(Target::Err);
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::cout.rdbuf(out_buf);
  std::cerr.rdbuf(err_buf);
  std::clog.rdbuf(err_buf);

  std::fflush(stdout);
  std::fflush(stderr);
  // glibc's stdout and stderr are assignable variables that printf, puts
  // and putchar read on every call; on failure the old stream stays.
  if (FILE* out = open_dispatch_file(Target::Out)) stdout = out;
  if (FILE* err = open_dispatch_file(Target::Err)) stderr = err;
}

}  // namespace

void install_stream_dispatch() {
  static std::once_flag once;
  std::call_once(once, install);
}

}  // namespace harness::platform
