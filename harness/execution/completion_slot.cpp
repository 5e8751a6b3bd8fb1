#include "harness/execution/completion_slot.hpp"

#include <utility>

#include "harness/execution/worker_pool.hpp"
#include "harness/platform/fork_guard.hpp"

namespace harness::execution {

namespace {

// Room for the harness's own messages and the start of an exception's.
constexpr std::size_t kMessageRoom = 256;

}  // namespace

CompletionSlot::CompletionSlot(model::TestId id, const model::TestDesc& desc, CompletionSender sender,
                               std::shared_ptr<TestWatch> watch)
    : sender_(std::move(sender)),
      failure_{id, desc, model::TestResult::failed_with_message({}), std::nullopt, {}},
      watch_(std::move(watch)) {}

CompletionSlot::CompletionSlot(CompletionSlot&& other) noexcept
    : sender_(std::move(other.sender_)),
      reservation_(std::move(other.reservation_)),
      failure_(std::move(other.failure_)),
      watch_(std::move(other.watch_)),
      pending_(std::exchange(other.pending_, false)) {}

CompletionSlot::~CompletionSlot() {
  if (pending_ && !platform::in_forked_child()) fail("the test's thread ended without a result");
}

void CompletionSlot::send(model::CompletedTest completed) noexcept {
  if (!pending_) return;
  pending_ = false;
  // The run loop has reported the test as out of time, and replaced a
  // reused worker running it.
  if (watch_ && !watch_->claim()) {
    WorkerPool::leave_after_job();
    return;
  }
  // After an early stop nobody receives any more; the completion is dropped.
  (void)sender_.send(std::move(reservation_), std::move(completed));
}

void CompletionSlot::reserve_message() noexcept {
  try {
    failure_.result.message.reserve(kMessageRoom);
  } catch (...) {
    // Out of memory: a failure's message is cut shorter.
  }
}

void CompletionSlot::fail(std::string_view what, std::string_view detail) noexcept {
  std::string& message = failure_.result.message;
  if (message.capacity() < kMessageRoom) reserve_message();
  // Within the reserved capacity: no allocation.
  const std::size_t room = message.capacity();
  what = what.substr(0, room);
  detail = detail.substr(0, room - what.size());
  message.assign(what.data(), what.size());
  message.append(detail.data(), detail.size());
  send(std::move(failure_));
}

void CompletionSlot::keep_output(std::string output) noexcept { failure_.stdout = std::move(output); }

}  // namespace harness::execution
