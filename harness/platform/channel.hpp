// An unbounded multi-producer, single-consumer channel: senders never block,
// the one receiver waits (after a brief spin) without limit or until a
// deadline. Sending and receiving take constant time. A send can be
// prepared ahead (Reservation): it then needs no memory at the moment it
// is made.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "harness/platform/thread.hpp"

namespace harness::platform {

namespace channel_detail {

// One queued value; allocated by the sender, freed by the receiver.
template <class T>
struct Node {
  std::optional<T> value;
  Node* next = nullptr;
};

// The queue shared by the senders and the receiver. One mutex guards the
// list (head to tail, oldest first) and `receiver_alive`; one condition
// variable wakes the receiver. `queued` counts values a spinning receiver
// may take: a sender adds to it only after unlocking, so the receiver it
// wakes from spinning finds the mutex free (a contended mutex costs both
// threads a system call). It may dip below zero while a receiver pops a
// value whose count is not added yet. `senders` is atomic so that copying
// a sender never takes the mutex.
template <class T>
struct Shared {
  std::mutex mutex;
  std::condition_variable ready;
  Node<T>* head = nullptr;
  Node<T>* tail = nullptr;
  std::atomic<std::ptrdiff_t> queued{0};
  std::atomic<std::size_t> senders{1};
  bool receiver_alive = true;

  Shared() = default;
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared() { free_list(std::exchange(head, nullptr)); }

  bool empty() const { return head == nullptr; }

  // Lock held.
  void push(std::unique_ptr<Node<T>> node) {
    Node<T>* raw = node.release();
    if (tail != nullptr) {
      tail->next = raw;
    } else {
      head = raw;
    }
    tail = raw;
  }

  // Lock held.
  std::unique_ptr<Node<T>> pop() {
    std::unique_ptr<Node<T>> node(head);
    if (head != nullptr) {
      head = head->next;
      if (head == nullptr) tail = nullptr;
    }
    return node;
  }

  // Lock held; the list returned is freed by the caller, outside the lock.
  Node<T>* take_all() {
    tail = nullptr;
    return std::exchange(head, nullptr);
  }

  static void free_list(Node<T>* node) {
    while (node != nullptr) delete std::exchange(node, node->next);
  }
};

}  // namespace channel_detail

template <class T>
class Sender;

// The memory for one send, taken ahead of it. Move-only; unused, it is
// simply freed.
template <class T>
class Reservation {
 public:
  Reservation() : node_(std::make_unique<channel_detail::Node<T>>()) {}

 private:
  friend class Sender<T>;
  std::unique_ptr<channel_detail::Node<T>> node_;
};

enum class RecvStatus { Value, Timeout, Disconnected };

// The outcome of Receiver::recv_until: a value, or why there is none.
template <class T>
struct RecvResult {
  RecvStatus status;
  std::optional<T> value;  // set exactly when status is Value

  bool has_value() const { return status == RecvStatus::Value; }
};

template <class T>
class Receiver;

// A producer's end. Copying makes another sender of the same channel.
template <class T>
class Sender {
 public:
  Sender(const Sender& other) : shared_(other.shared_) {
    if (shared_) shared_->senders.fetch_add(1, std::memory_order_relaxed);
  }
  Sender(Sender&& other) noexcept : shared_(std::move(other.shared_)) {}
  Sender& operator=(Sender other) noexcept {
    std::swap(shared_, other.shared_);
    return *this;
  }
  ~Sender() { release(); }

  // Queues the value. Returns false, dropping it, when the receiver is gone
  // or this sender was moved from. Never blocks on the receiver.
  bool send(T value) {
    if (!shared_) return false;
    auto node = std::make_unique<channel_detail::Node<T>>();
    node->value.emplace(std::move(value));
    return send_node(std::move(node));
  }

  // As send(value), into memory reserved ahead: allocates nothing when
  // moving T allocates nothing. The reservation is used up either way.
  bool send(Reservation<T>&& reservation, T value) {
    auto node = std::move(reservation.node_);
    if (!shared_ || !node) return false;
    node->value.emplace(std::move(value));
    return send_node(std::move(node));
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();

  explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}

  bool send_node(std::unique_ptr<channel_detail::Node<T>> node) {
    {
      const auto lock = lock_spinning(shared_->mutex);
      if (!shared_->receiver_alive) return false;
      shared_->push(std::move(node));
    }
    shared_->queued.fetch_add(1, std::memory_order_release);
    shared_->ready.notify_one();
    return true;
  }

  void release() noexcept {
    if (!shared_) return;
    if (shared_->senders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Taking the mutex orders this end before a waiting receiver's check.
      { const std::lock_guard lock(shared_->mutex); }
      shared_->ready.notify_one();
    }
    shared_.reset();
  }

  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

// The consumer's end; there is exactly one, so it only moves.
template <class T>
class Receiver {
 public:
  Receiver(Receiver&& other) noexcept
      : shared_(std::move(other.shared_)), spin_(other.spin_), spin_mode_(other.spin_mode_) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      shared_ = std::move(other.shared_);
      spin_ = other.spin_;
      spin_mode_ = other.spin_mode_;
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { release(); }

  // Waits for the next value; nothing once every sender is gone and the
  // queue is empty. Spins briefly before it blocks.
  std::optional<T> recv() {
    if (!shared_) return std::nullopt;
    spin_for_value(spin_);
    auto lock = lock_spinning(shared_->mutex);
    shared_->ready.wait(lock, [this] { return !shared_->empty() || shared_->senders == 0; });
    return pop_locked();
  }

  // How long recv and recv_until spin before they block. Longer pays when
  // the receiver has a processor of its own and values come often.
  void set_spin(std::chrono::nanoseconds budget, Spin mode = Spin::Pause) {
    spin_ = budget;
    spin_mode_ = mode;
  }

  // Waits for the next value until the deadline. Queued values are returned
  // even after the deadline or the last sender's end.
  RecvResult<T> recv_until(std::chrono::steady_clock::time_point deadline) {
    if (!shared_) return {RecvStatus::Disconnected, std::nullopt};
    spin_for_value(std::min<std::chrono::steady_clock::duration>(spin_,
                                                                deadline - std::chrono::steady_clock::now()));
    auto lock = lock_spinning(shared_->mutex);
    const bool woke = shared_->ready.wait_until(
        lock, deadline, [this] { return !shared_->empty() || shared_->senders == 0; });
    if (auto value = pop_locked()) return {RecvStatus::Value, std::move(value)};
    return {woke ? RecvStatus::Disconnected : RecvStatus::Timeout, std::nullopt};
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();

  explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared)
      : shared_(std::move(shared)) {}

  void spin_for_value(std::chrono::steady_clock::duration budget) {
    if (budget <= std::chrono::steady_clock::duration::zero()) return;
    spin_until(
        [](const void* shared) {
          return static_cast<const channel_detail::Shared<T>*>(shared)->queued.load(std::memory_order_acquire) > 0;
        },
        shared_.get(), std::chrono::duration_cast<std::chrono::nanoseconds>(budget), spin_mode_);
  }

  std::optional<T> pop_locked() {
    auto node = shared_->pop();
    if (!node) return std::nullopt;
    shared_->queued.fetch_sub(1, std::memory_order_relaxed);
    return std::move(node->value);
  }

  void release() noexcept {
    if (!shared_) return;
    channel_detail::Node<T>* dropped = nullptr;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->receiver_alive = false;
      dropped = shared_->take_all();
      shared_->queued.store(0, std::memory_order_relaxed);
    }
    // Queued values are destroyed outside the lock: their destructors may
    // send on this or another channel.
    channel_detail::Shared<T>::free_list(dropped);
    shared_.reset();
  }

  std::shared_ptr<channel_detail::Shared<T>> shared_;
  std::chrono::nanoseconds spin_ = kSpinBeforeBlock;
  Spin spin_mode_ = Spin::Pause;
};

// A new channel with one sender and its receiver.
template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto shared = std::make_shared<channel_detail::Shared<T>>();
  return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace harness::platform
