// Where the Catch2 layer's assertions end up: a failure is recorded on the
// running test through the harness's public reporting (the test goes on),
// and a fatal one then ends this run of the body. Also the text of a caught
// exception, through CATCH_TRANSLATE_EXCEPTION's translators first.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "harness/catch2_layer/run_state.hpp"
#include "harness/check/report.hpp"
#include "harness/support/source_place.hpp"

namespace harness::catch2_layer {

// How an assertion reacts to its result.
enum AssertionFlags : unsigned {
  kContinue = 0,   // CHECK: record and go on
  kFatal = 1,      // REQUIRE: record and end this run
  kNegated = 2,    // _FALSE: the expression must be false
  kNotCounted = 4  // CHECK_NOFAIL: show the failure, do not fail the test
};

// An assertion as written: "REQUIRE", "a == b", its place and flags.
struct AssertionSite {
  const char* macro;
  const char* expression;
  support::SourcePlace where;
  unsigned flags;
};

// A failure that does not fail the test ([!mayfail], CHECK_NOFAIL) is
// written to the test's standard error, where its output shows it.
inline void show_uncounted(const support::SourcePlace& where, const std::string& message, const char* why) {
  std::string text = where.file_name();
  text += ':' + std::to_string(where.line()) + ": " + message + "\n  (" + why + ")\n";
  std::fputs(text.c_str(), stderr);
}

// Records `message` (its first line the headline) as a failure at `where`.
inline void record_failure(const support::SourcePlace& where, const std::string& message, unsigned flags) {
  if (flags & kNotCounted) {
    show_uncounted(where, message, "CHECK_NOFAIL: not counted as a failure");
  } else if (thread_run().may_fail) {
    show_uncounted(where, message, "[!mayfail]: not counted as a failure");
  } else {
    check::report_failure(where, message, check::Severity::Check);
  }
  if (flags & kFatal) throw AbortRun{};
}

// UNSCOPED_INFO texts go with the next assertion, whatever its result.
inline std::vector<std::string> take_unscoped() { return std::exchange(thread_run().unscoped, {}); }
inline void assertion_passed() {
  ThreadRun& run = thread_run();
  if (!run.unscoped.empty()) run.unscoped.clear();
}

// A failed assertion: "REQUIRE(a == b) failed", then `detail` (lines
// without indentation, such as "with: 1 == 2") and the unscoped notes.
inline void assertion_failed(const AssertionSite& site, const std::string& detail) {
  std::string message = site.macro;
  message += '(';
  message += site.expression;
  message += ") failed";
  std::size_t start = 0;
  while (start < detail.size()) {
    std::size_t end = detail.find('\n', start);
    if (end == std::string::npos) end = detail.size();
    message += "\n  " + detail.substr(start, end - start);
    start = end + 1;
  }
  for (const std::string& note : take_unscoped()) message += "\n  note: " + note;
  record_failure(site.where, message, site.flags);
}

// An exception as a test sees it: its type and the text Catch2 would give
// it (a translator's, what(), a thrown string, or "Unknown exception").
struct CaughtText {
  std::string type;
  std::string text;
};

// CATCH_TRANSLATE_EXCEPTION's functions, each trying the exception in
// flight. Owner: static initialisation adds, tests read; no lock.
using Translator = bool (*)(std::string& out);
inline std::vector<Translator>& translators() {
  static std::vector<Translator> all;
  return all;
}

template <class R, class A>
A translator_argument(R (*)(A));

template <auto Fn>
bool translate_with(std::string& out) {
  using Argument = std::remove_cv_t<std::remove_reference_t<decltype(translator_argument(Fn))>>;
  try {
    throw;
  } catch (const Argument& error) {
    out = Fn(error);
    return true;
  } catch (...) {
    return false;
  }
}

template <auto Fn>
struct TranslatorRegistrar {
  TranslatorRegistrar() { translators().push_back(&translate_with<Fn>); }
};

// Call inside a catch block. The layer's own AbortRun and the harness's
// panics and skips are thrown on, untouched.
inline CaughtText current_exception_text() {
  try {
    throw;
  } catch (const AbortRun&) {
    throw;
  } catch (...) {
    const check::detail::Caught caught = check::detail::caught_exception();
    CaughtText result{caught.type, {}};
    for (const Translator translate : translators())
      if (translate(result.text)) return result;
    result.text = caught.has_message ? caught.message : "Unknown exception";
    return result;
  }
}

inline std::string unexpected_exception() {
  const CaughtText caught = current_exception_text();
  return "unexpected exception " + caught.type + ": " + caught.text;
}

// An exception escaped an assertion's expression (call inside catch).
inline void expression_threw(const AssertionSite& site) { assertion_failed(site, unexpected_exception()); }

}  // namespace harness::catch2_layer
