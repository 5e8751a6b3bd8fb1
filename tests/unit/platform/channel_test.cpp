// The completion channel: many producers, one consumer, deadlines and both
// kinds of disconnection.
#include "harness/platform/channel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace harness::platform {
namespace {

using Clock = std::chrono::steady_clock;

TEST(ChannelTest, ManyProducersDeliverEverythingInPerProducerOrder) {
  constexpr int kProducers = 8;
  constexpr int kPerProducer = 2000;
  // channel() returns a connected sender and receiver pair for the element type.
  auto [tx, rx] = channel<std::pair<int, int>>();
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    // Each producer copies the sender, and every copy keeps the channel open until it is
    // destroyed.
    producers.emplace_back([p, sender = tx] mutable {
      for (int i = 0; i < kPerProducer; ++i) ASSERT_TRUE(sender.send({p, i}));
    });
  }
  { auto dropped = std::move(tx); }  // only the producers' clones remain
  std::vector<int> next(kProducers, 0);
  int received = 0;
  // recv() yields nullopt only once the queue is empty and every sender is gone. The loop can end
  // here only because the original tx was dropped just above.
  while (auto message = rx.recv()) {
    auto [producer, sequence] = *message;
    // next[producer] holds the sequence number each producer must send next, so any reordering
    // within one producer fails here.
    EXPECT_EQ(sequence, next[producer]) << "producer " << producer;
    next[producer] = sequence + 1;
    ++received;
  }
  for (auto& producer : producers) producer.join();
  EXPECT_EQ(received, kProducers * kPerProducer);
}

// A deadline 20 ms ahead with live senders and an empty queue must end in Timeout, with no value
// and not before the deadline.
TEST(ChannelTest, RecvUntilTimesOutWhileSendersLive) {
  auto [tx, rx] = channel<int>();
  const auto deadline = Clock::now() + std::chrono::milliseconds(20);
  const RecvResult<int> result = rx.recv_until(deadline);
  EXPECT_EQ(result.status, RecvStatus::Timeout);
  EXPECT_FALSE(result.value.has_value());
  EXPECT_GE(Clock::now(), deadline);
}

TEST(ChannelTest, QueuedValuesComeBeforeTimeoutAndDisconnection) {
  auto [tx, rx] = channel<int>();
  tx.send(1);
  tx.send(2);
  // With a deadline already past, queued values are still returned, so recv_until looks at the
  // queue before it looks at the deadline.
  const auto past = Clock::now() - std::chrono::seconds(1);
  EXPECT_EQ(rx.recv_until(past).value, 1);
  { auto dropped = std::move(tx); }
  const RecvResult<int> second = rx.recv_until(past);
  EXPECT_EQ(second.status, RecvStatus::Value);
  EXPECT_EQ(second.value, 2);
  // Only once the queue is empty and no sender is left does the result become Disconnected, even
  // with a past deadline.
  EXPECT_EQ(rx.recv_until(past).status, RecvStatus::Disconnected);
  EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(ChannelTest, TheLastSenderLeavingWakesABlockedReceiver) {
  auto [tx, rx] = channel<int>();
  Sender<int> clone = tx;
  // Both senders move into the thread. Dropping the first must not disconnect the channel; only
  // dropping the second may.
  std::thread dropper([first = std::move(tx), second = std::move(clone)]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    { auto gone = std::move(first); }
    { auto gone = std::move(second); }
  });
  // With a deadline an hour away, the test finishes quickly only if the last sender's departure
  // wakes the blocked receiver.
  const auto far = Clock::now() + std::chrono::hours(1);
  EXPECT_EQ(rx.recv_until(far).status, RecvStatus::Disconnected);
  dropper.join();
}

TEST(ChannelTest, SendingAfterTheReceiverIsGoneFailsAndDropsTheValue) {
  // shared_ptr elements let use_count show when the channel releases values it held.
  auto [tx, rx] = channel<std::shared_ptr<int>>();
  auto queued = std::make_shared<int>(1);
  auto late = std::make_shared<int>(2);
  ASSERT_TRUE(tx.send(queued));
  { auto gone = std::move(rx); }
  // After the receiver is dropped, the queued copy is gone and only the local share remains.
  EXPECT_EQ(queued.use_count(), 1) << "the receiver's end released queued values";
  EXPECT_FALSE(tx.send(late));
  // A refused send keeps no copy of its value.
  EXPECT_EQ(late.use_count(), 1);
  Sender<std::shared_ptr<int>> clone = tx;
  // A copy made from a sender whose receiver is gone fails as well.
  EXPECT_FALSE(clone.send(late));
}

TEST(ChannelTest, MovedFromEndsAreInertAndMoveOnlyValuesTravel) {
  auto [tx, rx] = channel<std::unique_ptr<int>>();
  // A moved-from sender refuses to send and a moved-from receiver yields nullopt. unique_ptr
  // elements show that values travel without being copied.
  Sender<std::unique_ptr<int>> moved = std::move(tx);
  EXPECT_FALSE(tx.send(std::make_unique<int>(0)));
  EXPECT_TRUE(moved.send(std::make_unique<int>(5)));
  Receiver<std::unique_ptr<int>> receiver = std::move(rx);
  EXPECT_EQ(rx.recv(), std::nullopt);
  auto value = receiver.recv();
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(**value, 5);
}

TEST(ChannelTest, ClonedSendersKeepTheChannelOpen) {
  auto [tx, rx] = channel<int>();
  Sender<int> clone = tx;
  Sender<int> assigned = clone;
  assigned = tx;  // copy-assignment releases one share and takes another
  { auto gone = std::move(tx); }
  { auto gone = std::move(clone); }
  // `assigned` alone now keeps the channel open after the other two senders are gone.
  EXPECT_TRUE(assigned.send(9));
  EXPECT_EQ(rx.recv(), 9);
  { auto gone = std::move(assigned); }
  // Dropping the last sender turns recv() into nullopt instead of blocking.
  EXPECT_EQ(rx.recv(), std::nullopt);
}

// A send into reserved memory takes its turn with plain sends; one made
// after the receiver went is refused.
TEST(ChannelTest, ReservedSendsKeepTheOrderAndFailOnceTheReceiverIsGone) {
  auto [tx, rx] = channel<std::string>();
  // The reservation is made before any send, yet "second" is delivered in the order of the send
  // call that uses it.
  Reservation<std::string> early;
  ASSERT_TRUE(tx.send("first"));
  ASSERT_TRUE(tx.send(std::move(early), "second"));
  ASSERT_TRUE(tx.send("third"));
  for (const char* expected : {"first", "second", "third"}) EXPECT_EQ(rx.recv(), expected);
  { auto gone = std::move(rx); }
  // Once the receiver is gone, a send into a reservation is refused just as a plain send is.
  EXPECT_FALSE(tx.send(Reservation<std::string>(), "nobody"));
}

}  // namespace
}  // namespace harness::platform
