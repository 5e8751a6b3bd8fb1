// Recording the Catch2 layer's failures on the running test, and the text
// of caught exceptions.
#include "harness/catch2_layer/report.hpp"

#include <cstdio>
#include <utility>
#include <vector>

#include "harness/catch2_layer/thread_run.hpp"
#include "harness/check/report.hpp"

namespace harness::catch2_layer {
namespace {

// A failure that does not fail the test ([!mayfail], CHECK_NOFAIL) is
// written to the test's standard error, where its output shows it.
void show_uncounted(const support::SourcePlace& where, const std::string& message, const char* why) {
  // The whole report is built first and written with one fputs, so its lines stay together; for
  // example "a.cpp:12: CHECK(x) failed\n  (CHECK_NOFAIL: not counted as a failure)\n".
  std::string text = where.file_name();
  text += ':' + std::to_string(where.line()) + ": " + message + "\n  (" + why + ")\n";
  std::fputs(text.c_str(), stderr);
}

}  // namespace

// kNotCounted is tested before [!mayfail], and kFatal throws in every branch, so a fatal failure
// ends the run even when it is only shown.
void record_failure(const support::SourcePlace& where, const std::string& message, unsigned flags) {
  if (flags & kNotCounted) {
    show_uncounted(where, message, "CHECK_NOFAIL: not counted as a failure");
  } else if (thread_run().may_fail) {
    show_uncounted(where, message, "[!mayfail]: not counted as a failure");
  } else {
    check::report_failure(where, message, check::Severity::Check);
  }
  if (flags & kFatal) throw AbortRun{};
}

// std::exchange leaves the thread's list empty, so each note reaches one assertion only.
std::vector<std::string> take_unscoped() { return std::exchange(thread_run().unscoped, {}); }

void assertion_passed() {
  ThreadRun& run = thread_run();
  if (!run.unscoped.empty()) run.unscoped.clear();
}

// The headline is the macro and its expression, for example "REQUIRE(a == b) failed".
void assertion_failed(const AssertionSite& site, const std::string& detail) {
  std::string message = site.macro;
  message += '(';
  message += site.expression;
  message += ") failed";
  // Each line of `detail` gets two spaces of indentation. "with: 1 == 2\n" adds one line, because
  // a trailing newline sets start to size and ends the loop; an empty detail adds nothing.
  std::size_t start = 0;
  while (start < detail.size()) {
    std::size_t end = detail.find('\n', start);
    if (end == std::string::npos) end = detail.size();
    message += "\n  " + detail.substr(start, end - start);
    start = end + 1;
  }
  // Notes come after the detail, and taking them clears them for the next assertion.
  for (const std::string& note : take_unscoped()) message += "\n  note: " + note;
  record_failure(site.where, message, site.flags);
}

void add_translator(Translator translator) { check::detail::add_exception_translator(translator); }

CaughtText current_exception_text() {
  try {
    // The bare throw needs an exception in flight, so this must be called inside a catch block.
    throw;
  } catch (const AbortRun&) {
    // AbortRun goes on untouched, so a failed REQUIRE still ends the run rather than being
    // reported as an exception.
    throw;
  } catch (...) {
    const check::detail::Caught caught = check::detail::caught_exception();
    return CaughtText{caught.type, caught.has_message ? caught.message : "Unknown exception"};
  }
}

std::string unexpected_exception() {
  const CaughtText caught = current_exception_text();
  return "unexpected exception " + caught.type + ": " + caught.text;
}

// Callable only inside a catch block, because unexpected_exception rethrows the current exception.
void expression_threw(const AssertionSite& site) { assertion_failed(site, unexpected_exception()); }

}  // namespace harness::catch2_layer
