// Failed checks: composing their entries, recording or panicking, the
// thread's notes, and describing caught exceptions.
#include "harness/check/report.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "harness/check/printer.hpp"
#include "harness/check/section.hpp"
#include "harness/check/skip.hpp"
#include "harness/check/test_record.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/start_thread.hpp"

namespace harness::check::detail {

namespace {

// This thread's live notes, innermost last; each points into its Note.
thread_local std::vector<const std::string*> notes;

// One failure: "<file>:<line>: <headline>", its detail, the caller's
// message, the section path and the live notes.
std::string entry_for(const support::SourcePlace& where, std::string_view headline, const std::string& detail,
                      const std::string& message) {
  // Each part after the headline starts a new line indented by two spaces, and empty parts are
  // left out, e.g. "t.cpp:12: HARNESS_CHECK(a == b) failed\n  with: 1 == 2\n  in section: outer /
  // inner".
  std::string entry = where.file_name();
  entry += ':';
  entry += std::to_string(where.line());
  entry += ": ";
  entry += headline;
  if (!detail.empty()) entry += "\n  " + detail;
  if (!message.empty()) entry += "\n  note: " + message;
  const std::string sections = current_section_path();
  if (!sections.empty()) entry += "\n  in section: " + sections;
  for (const std::string* note : notes) entry += "\n  note: " + *note;
  return entry;
}

// Ends the test at `where` with every failure recorded so far, then this one.
[[noreturn]] void panic_with_failures(std::string entry, const support::SourcePlace& where) {
  std::vector<std::string> entries;
  // Outside a registered test there is no record, so the panic lists only this entry.
  if (TestRecord* record = current_record()) {
    std::lock_guard lock(record->mutex);
    // Listed in this panic, so the wrapper must not list them again.
    entries = std::move(record->failures);
    // A moved-from vector's contents are unspecified, so clearing it makes sure the wrapper finds
    // no failures left.
    record->failures.clear();
  }
  entries.push_back(std::move(entry));
  platform::panic(failure_message(entries), where);
}

void record_or_panic(std::string entry, const support::SourcePlace& where, Severity severity) {
  TestRecord* record = current_record();
  // Only a Check with a record is kept under the lock, and the test goes on; a Require, or a Check
  // where no record exists, panics with everything gathered.
  if (severity == Severity::Check && record != nullptr) {
    std::lock_guard lock(record->mutex);
    record->failures.push_back(std::move(entry));
    return;
  }
  panic_with_failures(std::move(entry), where);
}

std::string demangled(const std::type_info* type) {
  if (type == nullptr) return "<unknown type>";
  int status = 0;
  // __cxa_demangle returns memory from malloc, so std::free releases it; a failed demangle (status
  // not 0) falls back to the raw name.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                              std::free);
  if (status == 0 && name) return name.get();
  return type->name();
}

}  // namespace

// The test context is the record that the body wrapper installs, so a thread outside any test gets
// null.
TestRecord* current_record() { return static_cast<TestRecord*>(platform::current_test_context()); }

std::string failure_message(const std::vector<std::string>& entries) {
  // One entry is used as it stands; two entries give "2 checks failed:" followed by each on its
  // own line.
  if (entries.size() == 1) return entries.front();
  std::string message = std::to_string(entries.size()) + " checks failed:";
  for (const std::string& entry : entries) message += "\n" + entry;
  return message;
}

void report(Severity severity, const Site& site, std::string detail, std::string message) {
  // The headline is the written check plus " failed", e.g. "HARNESS_CHECK(a == b) failed".
  record_or_panic(entry_for(site.where, std::string(site.expression) + " failed", detail, message), site.where,
                  severity);
}

void skip_now(support::SourcePlace where, std::string_view reason) { throw Skipped{std::string(reason), where}; }

void fail_now(support::SourcePlace where, std::string_view message) {
  // Always ends the test, even without a record; an empty message becomes "failed".
  panic_with_failures(entry_for(where, message.empty() ? "failed" : message, {}, {}), where);
}

// Keeps a pointer to its own text, which is why copying is deleted: the pointer must stay valid
// until the destructor pops it.
Note::Note(std::string text) : text_(std::move(text)) { notes.push_back(&text_); }

Note::~Note() {
  // Notes end in reverse order of their start, being scoped.
  if (!notes.empty()) notes.pop_back();
}

namespace {

// Owner: static initialisation adds, checks read; no lock.
std::vector<ExceptionTranslator>& exception_translators() {
  // Being a function-local static, it is built on first use, whichever static initialiser calls
  // first.
  static std::vector<ExceptionTranslator> all;
  return all;
}

}  // namespace

void add_exception_translator(ExceptionTranslator translator) { exception_translators().push_back(translator); }

HARNESS_CATCHES_THREAD_END Caught caught_exception() {
  try {
    // Rethrowing the handled exception sorts it by type; panics, skips and forced unwinding go on
    // untouched so that the wrapper or thread cancellation still sees them.
    throw;
  } catch (const platform::Panic&) {
    throw;
  } catch (const Skipped&) {
    throw;
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    std::string text;
    // Translators are tried in the order they were added, and the first one that returns true
    // decides the text.
    for (const ExceptionTranslator translate : exception_translators())
      if (translate(text)) return {demangled(abi::__cxa_current_exception_type()), std::move(text), true};
  }
  // Reached only when no translator knew the type; a second rethrow tries the standard shapes.
  try {
    throw;
  } catch (const std::exception& error) {
    return {demangled(abi::__cxa_current_exception_type()), error.what(), true};
  } catch (const std::string& text) {
    return {"std::string", text, true};
  } catch (const char* text) {
    // A null C string still counts as having a message, with empty text.
    return {"const char*", text != nullptr ? text : "", true};
  } catch (...) {
    return {demangled(abi::__cxa_current_exception_type()), {}, false};
  }
}

std::string describe(const Caught& caught) {
  if (!caught.has_message) return caught.type;
  return caught.type + ": " + caught.message;
}

std::string unless_message_contains(const Caught& caught, std::string_view text) {
  // An exception without a message never matches, not even empty text; empty text matches any
  // message.
  if (caught.has_message && caught.message.find(text) != std::string::npos) return {};
  std::string detail = "threw " + describe(caught) + "\n  expected a message containing ";
  detail += to_text(text);
  return detail;
}

}  // namespace harness::check::detail

namespace harness::check {

void report_failure(support::SourcePlace where, std::string_view message, Severity severity) {
  // Builds the same entry as fail_now, but here the severity decides whether it is recorded or
  // panics.
  detail::record_or_panic(detail::entry_for(where, message.empty() ? "failed" : message, {}, {}), where, severity);
}

}  // namespace harness::check
