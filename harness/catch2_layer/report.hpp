// Where the Catch2 layer's assertions end up: a failure is recorded on the
// running test through the harness's public reporting (the test goes on),
// and a fatal one then ends this run of the body. Also the text of a caught
// exception, through CATCH_TRANSLATE_EXCEPTION's translators first. The
// functions live in report.cpp.
#pragma once

#include <string>
#include <type_traits>

#include "harness/catch2_layer/run_state.hpp"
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

// Records `message` (its first line the headline) as a failure at `where`;
// with kFatal it then throws AbortRun.
void record_failure(const support::SourcePlace& where, const std::string& message, unsigned flags);

// A passed assertion: the unscoped notes waiting for it are dropped.
void assertion_passed();

// A failed assertion: "REQUIRE(a == b) failed", then `detail` (lines
// without indentation, such as "with: 1 == 2") and the unscoped notes.
void assertion_failed(const AssertionSite& site, const std::string& detail);

// An exception as a test sees it: its type and the text Catch2 would give
// it (a translator's, what(), a thrown string, or "Unknown exception").
struct CaughtText {
  std::string type;
  std::string text;
};

// CATCH_TRANSLATE_EXCEPTION's functions, each trying the exception in
// flight; true when it was theirs. They name the exception wherever the
// harness describes one (check::detail::caught_exception).
using Translator = bool (*)(std::string& out);
void add_translator(Translator translator);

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
  TranslatorRegistrar() { add_translator(&translate_with<Fn>); }
};

// Call inside a catch block. The layer's own AbortRun and the harness's
// panics and skips are thrown on, untouched.
CaughtText current_exception_text();

// "unexpected exception <type>: <text>" (call inside a catch block).
std::string unexpected_exception();

// An exception escaped an assertion's expression (call inside a catch block).
void expression_threw(const AssertionSite& site);

}  // namespace harness::catch2_layer
