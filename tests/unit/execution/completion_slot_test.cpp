// The completion a test owes the run loop: sent once, and sent by the slot
// itself when nothing else was.
#include "harness/execution/completion_slot.hpp"

#include <gtest/gtest.h>

#include <string>

namespace harness::execution {
namespace {

using Kind = model::TestResult::Kind;

model::TestDesc desc_named(const char* name) {
  model::TestDesc desc;
  desc.name = model::TestName::static_name(name);
  return desc;
}

// The slot is destroyed at the end of the inner scope without sending, so its destructor sends the
// failure along with the output kept so far.
TEST(CompletionSlot, ASlotDroppedUnsentReportsTheThreadsEndWithTheOutputKept) {
  auto [sender, receiver] = platform::channel<model::CompletedTest>();
  {
    CompletionSlot slot(7, desc_named("ends"), sender);
    slot.keep_output("printed before the end\n");
  }
  // recv_until with the current time does not wait; the completion must already be queued by the
  // destructor.
  auto completed = receiver.recv_until(std::chrono::steady_clock::now());
  ASSERT_TRUE(completed.has_value());
  EXPECT_EQ(completed.value->id, 7u);
  EXPECT_EQ(completed.value->desc.name.as_slice(), "ends");
  EXPECT_EQ(completed.value->result.kind, Kind::FailedWithMessage);
  EXPECT_EQ(completed.value->result.message, "the test's thread ended without a result");
  EXPECT_EQ(completed.value->stdout, "printed before the end\n");
}

// The moved-from slot's destructor sends nothing. The first send wins, and both the later fail and
// the slot's own destructor send nothing more, so the second receive is empty.
TEST(CompletionSlot, OnlyTheFirstSendCountsAndAMovedFromSlotSendsNothing) {
  auto [sender, receiver] = platform::channel<model::CompletedTest>();
  {
    CompletionSlot moved_from(1, desc_named("t"), sender);
    CompletionSlot slot(std::move(moved_from));
    slot.send(model::CompletedTest{1, desc_named("t"), model::TestResult::ok(), std::nullopt, "out"});
    slot.fail("too late");
  }
  auto first = receiver.recv_until(std::chrono::steady_clock::now());
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first.value->result.kind, Kind::Ok);
  EXPECT_EQ(first.value->stdout, "out");
  EXPECT_FALSE(receiver.recv_until(std::chrono::steady_clock::now()).has_value());
}

TEST(CompletionSlot, AFailuresMessageIsCutToTheRoomReservedForIt) {
  auto [sender, receiver] = platform::channel<model::CompletedTest>();
  const std::string detail(10000, 'd');
  // fail joins its parts into one message. The 10,000-character detail is cut so the message keeps
  // its start and ends up between 200 and 1000 characters long.
  CompletionSlot(2, desc_named("t"), sender).fail("why: ", detail);
  auto completed = receiver.recv_until(std::chrono::steady_clock::now());
  ASSERT_TRUE(completed.has_value());
  const std::string& message = completed.value->result.message;
  EXPECT_TRUE(message.starts_with("why: ddd")) << message;
  EXPECT_GE(message.size(), 200u);
  EXPECT_LT(message.size(), 1000u);
}

}  // namespace
}  // namespace harness::execution
