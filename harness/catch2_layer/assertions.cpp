// The Catch2 assertions' out-of-line half: how a result is noted and a
// failure worded, the exception checks' verdicts, CAPTURE's notes, WARN and
// FAIL.
#include "harness/catch2_layer/assertions.hpp"

#include <cstdio>

#include "harness/catch2_layer/thread_run.hpp"

namespace harness::catch2_layer {
namespace {

// The detail a THROWS-form check keeps when its expression returns normally.
constexpr const char* kNothingThrown = "no exception was thrown where one was expected";

// Strips spaces only, not tabs; a text of nothing but spaces gives an empty string, and "  a b "
// gives "a b".
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// CAPTURE's argument text split at its top-level commas, as Catch2 splits it.
std::vector<std::string> split_names(std::string_view names) {
  std::vector<std::string> out;
  int depth = 0;
  std::string current;
  char quote = 0;
  // For the text f(x, y), "p,q" this yields the two names f(x, y) and "p,q", since bracketed and
  // quoted commas do not split.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const char c = names[i];
    if (quote != 0) {
      // A backslash and the character after it are both copied, so an escaped quote does not end
      // the quoted run.
      if (c == '\\' && i + 1 < names.size()) current += names[i++];
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {  // not <>: `a < b` is no bracket
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
    } else if (c == ',' && depth <= 0) {
      out.push_back(trimmed(current));
      current.clear();
      continue;
    }
    current += c;
  }
  // The last piece is always pushed, so empty text still yields one empty name.
  out.push_back(trimmed(current));
  return out;
}

}  // namespace

std::string binary_text(const std::string& lhs, const char* op, const std::string& rhs) { return lhs + op + rhs; }

bool& last_assertion_passed() {
  // Starts true on each thread, so CHECKED_IF before any assertion sees a pass.
  static thread_local bool passed = true;  // Owner: the thread itself; no lock.
  return passed;
}

bool assertion_result(const AssertionSite& site, bool value) {
  // kNegated flips the outcome: a false expression under kNegated passes, and a true one fails.
  const bool passed = value != ((site.flags & kNegated) != 0);
  last_assertion_passed() = passed;
  if (passed) assertion_passed();
  return passed;
}

void condition_failed(const AssertionSite& site) { assertion_failed(site, {}); }

void expression_failed(const AssertionSite& site, const std::string& text) { assertion_failed(site, "with: " + text); }

void check_detail(const AssertionSite& site, const std::string& detail) {
  // An empty detail is the only sign of a pass.
  last_assertion_passed() = detail.empty();
  if (detail.empty()) {
    assertion_passed();
  } else {
    assertion_failed(site, detail);
  }
}

void assertion_threw(const AssertionSite& site) {
  last_assertion_passed() = false;
  expression_threw(site);
}

std::string matcher_failure(const std::string& value, const std::string& description) {
  return "with: " + value + " " + description;
}

std::string message_detail(const std::string& text, std::string_view expected) {
  if (text == expected) return {};
  return "with: " + Catch::Detail::stringify(text) + " equals: " + Catch::Detail::stringify(std::string(expected));
}

// A THROWS check starts failed with kNothingThrown; a NOTHROW check starts with an empty detail,
// meaning passed.
ThrowCheck::ThrowCheck(bool throw_expected) : detail_(throw_expected ? kNothingThrown : "") {}
ThrowCheck::~ThrowCheck() = default;

void ThrowCheck::caught() {
  // The returned text is dropped; the call is kept only for its handling of the exception in
  // flight.
  static_cast<void>(current_exception_text());
  detail_.clear();
}

void ThrowCheck::unexpected() { detail_ = unexpected_exception(); }

void ThrowCheck::message(std::string_view expected) {
  detail_ = message_detail(current_exception_text().text, expected);
}

void ThrowCheck::set(std::string detail) { detail_ = std::move(detail); }

void ThrowCheck::report(const AssertionSite& site) const { check_detail(site, detail_); }

Capture::~Capture() = default;

// CAPTURE(a, b) with values 1 and 2 gives the notes "a := 1" and "b := 2"; a value without a
// matching name is noted as "?".
void Capture::add(std::string_view names, const std::string* texts, std::size_t count) {
  const std::vector<std::string> split = split_names(names);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = i < split.size() ? split[i] : std::string("?");
    notes_.push_back(std::make_unique<check::detail::Note>(name + " := " + texts[i]));
  }
}

void warn(const support::SourcePlace& where, const std::string& message) {
  // Writes "file:line: warning: message" to stderr and records nothing, leaving
  // last_assertion_passed unchanged.
  std::string text = where.file_name();
  text += ':' + std::to_string(where.line()) + ": warning: " + message + "\n";
  std::fputs(text.c_str(), stderr);
}

void explicit_failure(const support::SourcePlace& where, const char* macro, const std::string& message,
                      unsigned flags) {
  // Unscoped notes are taken and appended one per line; the flags come from the macros, kFatal for
  // FAIL and kContinue for FAIL_CHECK.
  last_assertion_passed() = false;
  std::string text = macro;
  if (!message.empty()) text += ": " + message;
  for (const std::string& note : take_unscoped()) text += "\n  note: " + note;
  record_failure(where, text, flags);
}

// Counts as a passed assertion, so a following CHECKED_IF sees it as a pass.
void explicit_success() {
  last_assertion_passed() = true;
  assertion_passed();
}

}  // namespace harness::catch2_layer
