// I/O errors as values: every output and file operation returns an IoResult.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace harness::support {

// The kind of an I/O error, independent of the errno that caused it.
enum class IoErrorKind {
  NotFound,
  PermissionDenied,
  AlreadyExists,
  WouldBlock,
  BrokenPipe,
  InvalidInput,
  InvalidData,
  TimedOut,
  WriteZero,
  Interrupted,
  UnexpectedEof,
  OutOfMemory,
  Unsupported,
  Other,
};

// Returns the kind's name as shown in debug renderings ("NotFound", ...).
std::string_view kind_name(IoErrorKind kind);

// Maps an errno value to its kind.
IoErrorKind kind_of_errno(int code);

struct IoError {
  int code = 0;  // errno, or 0 when the error did not come from the OS
  IoErrorKind kind = IoErrorKind::Other;
  std::string message;

  // An error from the OS: kind and message derived from errno.
  static IoError from_errno(int code);
  // An error raised by the harness itself.
  static IoError custom(IoErrorKind kind, std::string message);
  // The same kind, with a message that says what was being done first:
  // "cannot write log file `x`: No space left on device (errno 28)".
  IoError in_context(std::string_view context) const;

  bool is_os() const { return code != 0; }

  // The detailed rendering: for an OS error its code, kind and message,
  // `errno 32 (BrokenPipe): Broken pipe`; otherwise `WriteZero: <message>`.
  std::string debug() const;
  // The plain message (for an OS error: "Broken pipe (errno 32)").
  std::string display() const;

  bool operator==(const IoError&) const = default;
};

template <class T = void>
using IoResult = std::expected<T, IoError>;

// Short forms for returning an error from an IoResult function.
inline std::unexpected<IoError> io_fail(IoError error) { return std::unexpected(std::move(error)); }
inline std::unexpected<IoError> io_fail_errno(int code) { return std::unexpected(IoError::from_errno(code)); }

}  // namespace harness::support

// Propagates the error of an expected-returning expression; discards its value.
#define HARNESS_TRY(expr)                                   \
  do {                                                      \
    if (auto harness_try_result_ = (expr); !harness_try_result_) \
      return std::unexpected(std::move(harness_try_result_).error()); \
  } while (0)
