// The one completion each test owes the run loop, with what sending it
// needs taken when the test is started: whatever becomes of the test's
// thread (a test that ends it, a test that leaves no memory), the run loop
// hears of the test and never waits for ever.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "harness/model/event.hpp"
#include "harness/execution/time_limit.hpp"
#include "harness/platform/channel.hpp"

namespace harness::execution {

using CompletionSender = platform::Sender<model::CompletedTest>;

// Owned by the test's task, used by one thread at a time: no lock.
class CompletionSlot {
 public:
  // Allocates the channel's memory for the send and a copy of the
  // descriptor. With a watch, nothing is sent once the run loop has given
  // up on the test.
  CompletionSlot(model::TestId id, const model::TestDesc& desc, CompletionSender sender,
                 std::shared_ptr<TestWatch> watch = nullptr);
  // The moved-from slot sends nothing.
  CompletionSlot(CompletionSlot&& other) noexcept;
  CompletionSlot& operator=(CompletionSlot&&) = delete;
  // Sends "the test's thread ended without a result" when nothing was sent
  // (the thread is being unwound by pthread_exit, say); nothing in a
  // forked copy of the process, whose run loop is the original's.
  ~CompletionSlot();

  // Reserves room for a failure's message. Called by the thread that runs
  // the test, which also frees it: memory handed between threads costs
  // both of them more.
  void reserve_message() noexcept;
  // Sends the test's completion without allocating. Only the first send or
  // fail of a slot counts.
  void send(model::CompletedTest completed) noexcept;
  // Sends a failure whose message is `what` then `detail`, cut to the room
  // reserved (a few hundred bytes); allocates only when none was reserved.
  void fail(std::string_view what, std::string_view detail = {}) noexcept;
  // What the test printed, for a failure the slot sends itself.
  void keep_output(std::string output) noexcept;

 private:
  CompletionSender sender_;
  platform::Reservation<model::CompletedTest> reservation_;
  model::CompletedTest failure_;
  std::shared_ptr<TestWatch> watch_;
  bool pending_ = true;
};

}  // namespace harness::execution
