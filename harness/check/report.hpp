// Reporting failed checks: a fatal one panics, a non-fatal one is recorded
// on the running test, which fails at its end. Also the public entry for
// libraries' own check macros, the scoped notes of HARNESS_INFO /
// HARNESS_CAPTURE and the description of a caught exception.
// Compiles as C++17 and C++20.
#pragma once

#include "harness/support/source_place.hpp"
#include <string>
#include <string_view>
#include <utility>

namespace harness::check {

// How a failure ends: Check records it and the test goes on, to fail at its
// end; Require ends the test at once.
enum class Severity { Check, Require };

// Reports a failure of the running test at `where`, for code that wraps the
// harness in its own check macros. The failure reads "<file>:<line>:
// <message>", followed by the section path and the live notes, in the list
// of the test's failures. Callable from the test's own thread and from the
// threads it started with harness::platform::start_thread. Require ends the
// test (by a panic, like HARNESS_REQUIRE); elsewhere, where no test collects
// failures, Check does too.
void report_failure(support::SourcePlace where, std::string_view message, Severity severity);

namespace detail {

using check::Severity;

// Where a check stands and how it was written, e.g. "HARNESS_CHECK(a == b)".
struct Site {
  const char* expression;
  support::SourcePlace where;
};

// Reports a failed check; `detail` holds its lines after the first, without
// indentation ("with: 1 == 2"), and a non-empty `message` (the caller's own
// text) follows as a `note:` line. Require panics at the site with every
// failure of the test so far; Check records the failure on the running test
// (outside a registered test, where nothing collects it, it panics too).
void report(Severity severity, const Site& site, std::string detail, std::string message = {});

// HARNESS_FAIL: ends the test with `message` at `where`.
[[noreturn]] void fail_now(support::SourcePlace where, std::string_view message);

// A note shown under every check that fails while it lives, on this thread.
class Note {
 public:
  explicit Note(std::string text);
  ~Note();
  Note(const Note&) = delete;
  Note& operator=(const Note&) = delete;

 private:
  std::string text_;
};

// An exception caught by an exception check.
struct Caught {
  std::string type;     // demangled type name
  std::string message;  // what(), or the text of a thrown string
  bool has_message = false;
};

// Must be called inside a catch block. Rethrows the harness's own panics
// and thread cancellation untouched; describes anything else, by the first
// exception translator that knows its type if any does.
Caught caught_exception();

// Called inside a catch block: sets `text` and says true when it knows the
// type of the exception being handled (a framework layer's registered
// translators: REGISTER_EXCEPTION_TRANSLATOR).
using ExceptionTranslator = bool (*)(std::string& text);
// Adds one for the whole process; call during static initialisation only.
void add_exception_translator(ExceptionTranslator translator);
// "std::runtime_error: bad state", or just the type when there is no text.
std::string describe(const Caught& caught);
// Empty when the caught exception's message contains `text`; otherwise the
// failure's detail.
std::string unless_message_contains(const Caught& caught, std::string_view text);

}  // namespace detail
}  // namespace harness::check
