// I/O errors: kinds from errno, the two renderings, and HARNESS_TRY.
#include "harness/support/io_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace harness::support {
namespace {

// Several codes can share one kind, such as EACCES and EPERM both giving PermissionDenied. Codes
// not in the mapping, here EIO, ENOSPC and 99999, all give Other.
TEST(KindOfErrno, MapsKnownCodesAndFallsBackToOther) {
  const struct {
    int code;
    IoErrorKind kind;
    std::string_view name;
  } cases[] = {
      {ENOENT, IoErrorKind::NotFound, "NotFound"},
      {EACCES, IoErrorKind::PermissionDenied, "PermissionDenied"},
      {EPERM, IoErrorKind::PermissionDenied, "PermissionDenied"},
      {EEXIST, IoErrorKind::AlreadyExists, "AlreadyExists"},
      {EAGAIN, IoErrorKind::WouldBlock, "WouldBlock"},
      {EPIPE, IoErrorKind::BrokenPipe, "BrokenPipe"},
      {EINVAL, IoErrorKind::InvalidInput, "InvalidInput"},
      {ETIMEDOUT, IoErrorKind::TimedOut, "TimedOut"},
      {EINTR, IoErrorKind::Interrupted, "Interrupted"},
      {ENOMEM, IoErrorKind::OutOfMemory, "OutOfMemory"},
      {ENOSYS, IoErrorKind::Unsupported, "Unsupported"},
      {EOPNOTSUPP, IoErrorKind::Unsupported, "Unsupported"},
      {EIO, IoErrorKind::Other, "Other"},
      {ENOSPC, IoErrorKind::Other, "Other"},
      {99999, IoErrorKind::Other, "Other"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kind_of_errno(c.code), c.kind) << "errno " << c.code;
    // The kind's name is checked through kind_of_errno as well, so the table and the names agree.
    EXPECT_EQ(kind_name(kind_of_errno(c.code)), c.name) << "errno " << c.code;
  }
  // These kinds come from no errno in the table above, yet they still have names.
  EXPECT_EQ(kind_name(IoErrorKind::WriteZero), "WriteZero");
  EXPECT_EQ(kind_name(IoErrorKind::UnexpectedEof), "UnexpectedEof");
  EXPECT_EQ(kind_name(IoErrorKind::InvalidData), "InvalidData");
}

TEST(IoError, OsErrorRenderings) {
  // Built from an errno: it keeps the code, maps the kind and takes the C library's text as its
  // message.
  const IoError e = IoError::from_errno(EPIPE);
  EXPECT_TRUE(e.is_os());
  EXPECT_EQ(e.code, EPIPE);
  EXPECT_EQ(e.kind, IoErrorKind::BrokenPipe);
  EXPECT_EQ(e.message, "Broken pipe");
  // debug puts the code and kind name first, then the message. display leads with the message and
  // keeps the code in parentheses.
  EXPECT_EQ(e.debug(), "errno 32 (BrokenPipe): Broken pipe");
  EXPECT_EQ(e.display(), "Broken pipe (errno 32)");
  // An unknown code still gets a message from the C library.
  EXPECT_EQ(IoError::from_errno(99999).debug(), "errno 99999 (Other): Unknown error 99999");
}

TEST(IoError, CustomErrorRenderings) {
  // A custom error has no errno, so is_os is false and neither rendering shows a code.
  const IoError e = IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer");
  EXPECT_FALSE(e.is_os());
  EXPECT_EQ(e.debug(), "WriteZero: failed to write whole buffer");
  EXPECT_EQ(e.display(), "failed to write whole buffer");
  // Equality compares the kind as well as the message: the same text with kind Other is unequal.
  EXPECT_EQ(e, IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer"));
  EXPECT_NE(e, IoError::custom(IoErrorKind::Other, "failed to write whole buffer"));
}

IoResult<int> value_or_error(bool fail) {
  // Fails with ENOENT, which the errno test maps to NotFound, so the caller can tell which error
  // came through.
  if (fail) return io_fail_errno(ENOENT);
  return 7;
}

// Counts the steps that ran, so that the test sees where HARNESS_TRY left.
IoResult<void> two_steps(bool fail_first, int& steps) {
  // On an error HARNESS_TRY returns it from two_steps at once. On success it goes on to the next
  // line.
  HARNESS_TRY(value_or_error(fail_first));
  ++steps;
  HARNESS_TRY(value_or_error(false));
  ++steps;
  return {};
}

TEST(HarnessTry, PropagatesTheFirstErrorAndContinuesOnSuccess) {
  int steps = 0;
  EXPECT_TRUE(two_steps(false, steps).has_value());
  EXPECT_EQ(steps, 2);

  steps = 0;
  const IoResult<void> failed = two_steps(true, steps);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, IoErrorKind::NotFound);
  // Zero steps ran, so the first HARNESS_TRY left before either increment.
  EXPECT_EQ(steps, 0);
}

}  // namespace
}  // namespace harness::support
