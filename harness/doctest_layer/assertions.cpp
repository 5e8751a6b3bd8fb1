// What a failed doctest check does: WARN prints its line, CHECK and REQUIRE
// report to the harness with the live INFO and CAPTURE notes, and failures
// are counted for expected_failures.
#include "harness/doctest_layer/assertions.hpp"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "harness/doctest_layer/failed_asserts.hpp"

namespace harness::doctest_layer {
namespace {

// This thread's live INFO and CAPTURE scopes, outermost first. Owner: the
// thread itself (thread_local).
std::vector<const InfoScopeBase*>& live_scopes() {
  thread_local std::vector<const InfoScopeBase*> scopes;
  return scopes;
}

// The message of a failed check: its own message, then each live INFO.
std::string failure_notes(std::string message) {
  for (const InfoScopeBase* scope : live_scopes()) {
    MessageBuilder builder;
    scope->write(builder);
    if (!message.empty()) message += "\n  note: ";
    message += builder.text();
  }
  return message;
}

void write_out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The text doctest makes of a caught exception.
std::string message_of(const check::detail::Caught& caught) {
  return caught.has_message ? caught.message : "unknown exception";
}

}  // namespace

int*& failed_assert_counter() {
  thread_local int* counter = nullptr;
  return counter;
}

InfoScopeBase::InfoScopeBase() { live_scopes().push_back(this); }
InfoScopeBase::~InfoScopeBase() { live_scopes().pop_back(); }

void fail_assert(Level level, const check::detail::Site& site, std::string detail, std::string message) {
  if (level == Level::Warn) {
    std::string text = std::string(site.where.file_name()) + ":" + std::to_string(site.where.line()) +
                       ": warning: " + site.expression + " failed";
    if (!detail.empty()) text += "\n  " + detail;
    const std::string notes = failure_notes(std::move(message));
    if (!notes.empty()) text += "\n  note: " + notes;
    write_out(text + "\n");
    return;
  }
  if (int* counter = failed_assert_counter()) ++*counter;
  check::detail::report(level == Level::Require ? check::Severity::Require : check::Severity::Check, site,
                        std::move(detail), failure_notes(std::move(message)));
}

void log_message(Level level, support::SourcePlace where, const std::string& text, bool failure) {
  if (!failure) {
    write_out(std::string(where.file_name()) + ":" + std::to_string(where.line()) + ": MESSAGE: " + text + "\n");
    return;
  }
  if (int* counter = failed_assert_counter()) ++*counter;
  check::report_failure(where, failure_notes(text),
                        level == Level::Require ? check::Severity::Require : check::Severity::Check);
}

void threw(Level level, const check::detail::Site& site) {
  const check::detail::Caught caught = check::detail::caught_exception();
  fail_assert(level, site, "threw " + check::detail::describe(caught));
}

std::string unless_message_is(const check::detail::Caught& caught, const std::string& expected) {
  if (message_of(caught) == expected) return {};
  return "threw " + check::detail::describe(caught) + "\n  expected the message " + check::to_text(expected);
}
std::string unless_message_is(const check::detail::Caught& caught, const doctest::Contains& expected) {
  if (expected.matches(message_of(caught))) return {};
  return "threw " + check::detail::describe(caught) + "\n  expected a message containing " +
         check::to_text(expected.text());
}
std::string unless_message_is(const check::detail::Caught& caught, const char* expected) {
  return unless_message_is(caught, std::string(expected));
}
std::string unless_message_is(const check::detail::Caught& caught, const doctest::String& expected) {
  return unless_message_is(caught, expected.str());
}

}  // namespace harness::doctest_layer
