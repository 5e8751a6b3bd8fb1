// Reporting failed checks: a fatal one panics, a non-fatal one is recorded
// on the running test, which fails at its end. Also the scoped notes of
// HARNESS_INFO / HARNESS_CAPTURE and the description of a caught exception.
// Compiles as C++20.
#pragma once

#include "harness/support/source_place.hpp"
#include <string>
#include <string_view>
#include <utility>

namespace harness::check::detail {

enum class Severity { Check, Require };

// Where a check stands and how it was written, e.g. "HARNESS_CHECK(a == b)".
struct Site {
  const char* expression;
  support::SourcePlace where;
};

// Reports a failed check; `detail` holds its lines after the first, without
// indentation ("with: 1 == 2"). Require panics at the site with every
// failure of the test so far; Check records the failure on the running test
// (outside a registered test, where nothing collects it, it panics too).
void report(Severity severity, const Site& site, std::string detail);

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
// and thread cancellation untouched; describes anything else.
Caught caught_exception();
// "std::runtime_error: bad state", or just the type when there is no text.
std::string describe(const Caught& caught);
// Empty when the caught exception's message contains `text`; otherwise the
// failure's detail.
std::string unless_message_contains(const Caught& caught, std::string_view text);

}  // namespace harness::check::detail
