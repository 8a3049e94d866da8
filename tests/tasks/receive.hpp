#pragma once

// Waiting for background-job messages in tests: the receiver is polled as the event loop does,
// up to a generous limit so that a missing message fails the test instead of hanging it.

#include <chrono>
#include <optional>
#include <thread>

#include "tasks/channel.hpp"

namespace ovix::test {

template <class T>
std::optional<T> receive(tasks::Receiver<T>& receiver, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (auto message = receiver.try_recv()) return message;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace ovix::test
