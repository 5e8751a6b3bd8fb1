/*
 * Turns errno values and harness-raised failures into IoError values and renders them in two
 * forms. display gives the plain message, with the errno appended for OS errors; debug adds the
 * kind name and, for OS errors, the code. in_context builds a custom error whose message carries
 * the old display text, so the errno survives only as text from then on.
 */
#include "harness/support/io_error.hpp"

#include <cerrno>
#include <cstring>

namespace harness::support {

std::string_view kind_name(IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::NotFound: return "NotFound";
    case IoErrorKind::PermissionDenied: return "PermissionDenied";
    case IoErrorKind::AlreadyExists: return "AlreadyExists";
    case IoErrorKind::WouldBlock: return "WouldBlock";
    case IoErrorKind::BrokenPipe: return "BrokenPipe";
    case IoErrorKind::InvalidInput: return "InvalidInput";
    case IoErrorKind::InvalidData: return "InvalidData";
    case IoErrorKind::TimedOut: return "TimedOut";
    case IoErrorKind::WriteZero: return "WriteZero";
    case IoErrorKind::Interrupted: return "Interrupted";
    case IoErrorKind::UnexpectedEof: return "UnexpectedEof";
    case IoErrorKind::OutOfMemory: return "OutOfMemory";
    case IoErrorKind::Unsupported: return "Unsupported";
    case IoErrorKind::Other: return "Other";
  }
  // Reached only for a value outside the listed enumerators, which still gets a name.
  return "Other";
}

IoErrorKind kind_of_errno(int code) {
  switch (code) {
    case ENOENT: return IoErrorKind::NotFound;
    case EACCES:
    case EPERM: return IoErrorKind::PermissionDenied;
    case EEXIST: return IoErrorKind::AlreadyExists;
    case EAGAIN: return IoErrorKind::WouldBlock;
    case EPIPE: return IoErrorKind::BrokenPipe;
    case EINVAL: return IoErrorKind::InvalidInput;
    case ETIMEDOUT: return IoErrorKind::TimedOut;
    case EINTR: return IoErrorKind::Interrupted;
    case ENOMEM: return IoErrorKind::OutOfMemory;
    case ENOSYS:
    case EOPNOTSUPP: return IoErrorKind::Unsupported;
    // Every errno not listed, such as ENOSPC, maps to Other, while from_errno still stores the
    // code itself.
    default: return IoErrorKind::Other;
  }
}

IoError IoError::from_errno(int code) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return IoError{code, kind_of_errno(code), text};
}

IoError IoError::custom(IoErrorKind kind, std::string message) {
  return IoError{0, kind, std::move(message)};
}

IoError IoError::in_context(std::string_view context) const {
  // The result has code 0, so is_os() is false for it and the errno number appears only inside the
  // message.
  return custom(kind, std::string(context) + ": " + display());
}

std::string IoError::debug() const {
  std::string out;
  if (is_os()) {
    out = "errno " + std::to_string(code) + " (";
    out += kind_name(kind);
    out += "): ";
  } else {
    out = kind_name(kind);
    out += ": ";
  }
  out += message;
  return out;
}

std::string IoError::display() const {
  if (!is_os()) return message;
  return message + " (errno " + std::to_string(code) + ")";
}

}  // namespace harness::support
