/*
 * Picks a test's time limit, turns it into a deadline that cannot overflow, and builds the
 * time-out failure. TestWatch records its start when it is constructed, so the deadline and the
 * reported time both count from the watch's creation.
 */
#include "harness/execution/time_limit.hpp"

#include <utility>

namespace harness::execution {

std::uint64_t time_limit_ms(const model::TestDesc& desc, const cli::TestOpts& opts) {
  // A test limit of 0 falls back to the run's default: with a default of 5000, a test with 0 gets
  // 5000.
  return desc.timeout_ms != 0 ? desc.timeout_ms : opts.ci.default_timeout_ms;
}

Clock::time_point deadline_after(Clock::time_point start, std::uint64_t limit_ms) {
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - start);
  // A limit reaching past the clock's end gives time_point::max, which the run loop treats as
  // having no watch.
  if (limit_ms >= static_cast<std::uint64_t>(room.count())) return Clock::time_point::max();
  return start + std::chrono::milliseconds(limit_ms);
}

std::string time_limit_message(std::uint64_t limit_ms) {
  return "test did not finish within " + std::to_string(limit_ms) + " ms";
}

TestWatch::TestWatch(model::TestId id, model::TestDesc desc, std::uint64_t limit_ms, bool report_time)
    : id_(id),
      desc_(std::move(desc)),
      limit_ms_(limit_ms),
      start_(Clock::now()),
      deadline_(deadline_after(start_, limit_ms)),
      report_time_(report_time) {}

void TestWatch::watch_output(platform::SinkRef sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

model::CompletedTest TestWatch::give_up() {
  std::string output;
  {
    std::lock_guard lock(mutex_);
    if (sink_) output = sink_->drop();
  }
  std::optional<model::TestExecTime> exec_time;
  if (report_time_) exec_time = model::TestExecTime{Clock::now() - start_};
  return model::CompletedTest{id_, desc_, model::TestResult::failed_with_message(time_limit_message(limit_ms_)),
                              exec_time, std::move(output)};
}

}  // namespace harness::execution
