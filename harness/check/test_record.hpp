// What a registered test's checks leave behind while it runs: the failures
// of its non-fatal checks. Library-internal.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace harness::check::detail {

// One per running test, owned by the body wrapper and shared (through the
// thread's test context) with the threads the test starts; `mutex` guards
// `failures`.
struct TestRecord {
  std::mutex mutex;
  std::vector<std::string> failures;  // each a complete entry, first line "file:line: ..."
};

// The record of the test the calling thread works for, or null.
TestRecord* current_record();

// The panic message for these entries: the single entry itself, or
// "<n> checks failed:" followed by each.
std::string failure_message(const std::vector<std::string>& entries);

}  // namespace harness::check::detail
