#pragma once

// The result channel of a kind of background job: unbounded, any number of senders (one clone per
// job), one receiver that the user-interface thread empties without blocking. A send never waits;
// once the receiver is gone (shutdown) it drops its message and reports that. A delivered message
// rings the result bell, which wakes the event loop.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "tasks/result_bell.hpp"

namespace ovix::tasks {

namespace channel_detail {

template <class T>
struct State {
  std::mutex lock;
  std::deque<T> messages;
  bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel();

template <class T>
class Sender {
 public:
  // False when the receiver is gone and the message was dropped.
  bool send(T message) const {
    {
      std::lock_guard guard(state_->lock);
      if (!state_->receiver_alive) return false;
      state_->messages.push_back(std::move(message));
    }
    ring_result_bell();
    return true;
  }

 private:
  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  // Later sends are dropped; messages still queued are destroyed here.
  ~Receiver() { close(); }

  // The oldest message, or nothing when the channel is empty right now.
  std::optional<T> try_recv() {
    std::lock_guard guard(state_->lock);
    if (state_->messages.empty()) return std::nullopt;
    std::optional<T> message(std::move(state_->messages.front()));
    state_->messages.pop_front();
    return message;
  }

 private:
  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();

  void close() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard guard(state_->lock);
      state_->receiver_alive = false;
      dropped.swap(state_->messages);
    }
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<channel_detail::State<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace ovix::tasks
