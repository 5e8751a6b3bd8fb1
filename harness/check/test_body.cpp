// The wrapper around every registered test body.
#include "harness/check/test_body.hpp"

#include <cxxabi.h>

#include <utility>

#include "harness/check/death_child.hpp"
#include "harness/check/report.hpp"
#include "harness/check/section_runs.hpp"
#include "harness/check/skip.hpp"
#include "harness/check/test_record.hpp"
#include "harness/platform/fork_guard.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/test_thread.hpp"
#include "harness/platform/start_thread.hpp"

namespace harness::check {

namespace {

// Makes the record the thread's test context while the body runs.
class RecordScope {
 public:
  explicit RecordScope(detail::TestRecord& record) : previous_(platform::exchange_test_context(&record)) {}
  ~RecordScope() { platform::exchange_test_context(previous_); }
  RecordScope(const RecordScope&) = delete;
  RecordScope& operator=(const RecordScope&) = delete;

 private:
  void* previous_;
};

std::vector<std::string> take_failures(detail::TestRecord& record) {
  std::lock_guard lock(record.mutex);
  return std::exchange(record.failures, {});
}

// Called inside a catch block for anything but a harness panic.
[[noreturn]] void escaped(detail::TestRecord& record, const platform::PanicLocation& where) {
  const detail::Caught caught = detail::caught_exception();
  std::vector<std::string> failures = take_failures(record);
  if (failures.empty()) {
    // A value of another type keeps its non-text payload, as should_panic
    // tells the two apart.
    if (!caught.has_message) platform::panic_with(support::PanicPayload::opaque(caught.type), where);
    platform::panic_with(support::PanicPayload::text(detail::describe(caught)), where);
  }
  failures.push_back("then the test ended by " + detail::describe(caught));
  platform::panic_with(support::PanicPayload::text(detail::failure_message(failures)), where);
}

}  // namespace

HARNESS_CATCHES_THREAD_END void run_test_body(BodyFn body, const void* context, const support::SourcePlace& place) {
  // Built only for a panic: a test that passes allocates nothing for it.
  const auto where = [&place] { return platform::PanicLocation{place.file_name(), place.line(), place.column()}; };
  detail::TestRecord record;
  detail::SectionRuns sections;
  const RecordScope record_scope(record);
  const detail::SectionScope section_scope(sections);
  // Death checks are numbered through all of the test's section runs, the
  // same in the test and in the child that runs it again.
  reset_death_checks();
  do {
    sections.begin_run();
    try {
      body(context);
    } catch (const detail::Skipped& skipped) {
      // A skip ends every section run; failures before it still count.
      std::vector<std::string> failures = take_failures(record);
      if (!failures.empty())
        platform::panic_with(support::PanicPayload::text(detail::failure_message(failures)), where());
      platform::note_skip(skipped.reason);
      return;
    } catch (const platform::Panic&) {
      throw;
    } catch (abi::__forced_unwind&) {
      throw;
    } catch (...) {
      escaped(record, where());
    }
    // A forked copy leaves with its first run: the others are the
    // original's.
  } while (!platform::in_forked_child() && sections.end_run());
  std::vector<std::string> failures = take_failures(record);
  if (!failures.empty()) platform::panic_with(support::PanicPayload::text(detail::failure_message(failures)), where());
}

}  // namespace harness::check
