// Panics: the abnormal end of a test body. A panic is an exception leaving
// the body; panic() runs the process-wide hook first so that the report
// lands in the panicking thread's captured output.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include "harness/support/source_place.hpp"
#include <string>

#include "harness/platform/panic_call.hpp"
#include "harness/support/panic_payload.hpp"

namespace harness::platform {

using support::PanicPayload;

struct PanicLocation {
  std::string file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

// What the panic hook is told.
struct PanicInfo {
  const PanicPayload& payload;
  std::optional<PanicLocation> location;  // absent for foreign exceptions
  bool can_unwind;                        // false: the process aborts next
};

using PanicHook = std::function<void(const PanicInfo&)>;

// Replaces the process-wide hook. Thread-safe.
void set_hook(PanicHook hook);
// Removes the current hook and returns it; the default hook is in force again.
// With no hook set, returns a hook that calls default_hook.
PanicHook take_hook();
// Writes "thread '<name>' panicked at <file>:<line>:<col>:\n<message>\n" on
// the calling thread's standard error (its capture, when one is installed).
// Without a location: "thread '<name>' panicked:\n<message>\n"; a non-text
// payload's message is "panic payload of type <type name>".
void default_hook(const PanicInfo& info);
// Runs the current hook (the default one when none is set). A panic raised
// while this thread is already running the hook aborts the process.
void run_hook(const PanicInfo& info);

// The exception a panic throws. Deliberately not a std::exception, so that
// `catch (const std::exception&)` in test code does not swallow a failure.
class Panic {
 public:
  Panic(std::string message, PanicLocation location)
      : payload_(PanicPayload::text(std::move(message))), location_(std::move(location)) {}
  Panic(PanicPayload payload, PanicLocation location) : payload_(std::move(payload)), location_(std::move(location)) {}
  // The text of a text payload, the type name of another one.
  const std::string& message() const { return payload_.text(); }
  const PanicPayload& payload() const { return payload_; }
  const PanicLocation& location() const { return location_; }
  // Whether the hook has already reported this panic; panic() sets it, a
  // Panic thrown by hand is reported when it is caught.
  bool reported() const { return reported_; }
  void mark_reported() { reported_ = true; }

 private:
  PanicPayload payload_;
  PanicLocation location_;
  bool reported_ = false;
};


// panic() with any payload and an explicit location: how a test body's
// escaped exception is reported where the test was defined.
[[noreturn]] void panic_with(PanicPayload payload, PanicLocation location);

// Makes every later panic() abort the process instead of unwinding.
void set_panic_aborts(bool aborts);
bool panic_aborts();

// Classifies the exception in flight: text for Panic, std::string,
// const char* and std::exception (its what()); otherwise the demangled type
// name. Must be called inside a catch block; outside one it returns an empty
// text.
PanicPayload current_exception_payload();

// For a function that catches abi::__forced_unwind (a thread's end by
// pthread_exit or cancellation): that exception has no object, and the
// null-reference check of UBSan would stop the unwinding it must let pass.
#define HARNESS_CATCHES_THREAD_END __attribute__((no_sanitize("null")))

// Calls fn, catching any panic. Returns the payload when fn panicked. For an
// exception that is not a reported Panic, runs the hook here, so every
// caught panic is reported exactly once. Thread cancellation is not caught.
std::optional<PanicPayload> catch_panic(const std::function<void()>& fn);

// Installs the terminate handler that reports a panic that cannot unwind
// (a throw through noexcept, an exception escaping a thread) through the
// hook with can_unwind false, then aborts. A Panic whose hook already ran is
// reported again as "panic in a function that cannot unwind". Idempotent.
void install_terminate_handler();

// Runs a program's main body. Returns 0 when it returns; when a panic (any
// exception) escapes it, makes sure the hook has reported it and ends the
// process with status 101 through exit_process. Installs the terminate
// handler first.
int run_main(const std::function<void()>& body);

}  // namespace harness::platform
