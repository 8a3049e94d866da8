#pragma once

// Holds background jobs in tests: a job waits on its id until the test opens it. Shared with the
// job threads, which may outlive a failing test; a wait gives up after 20 s so no thread stays.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

namespace ovix::test {

class Gate {
 public:
  // Records the call, then blocks until `id` is opened; false when it never was.
  bool wait(std::uint64_t id) {
    std::unique_lock lock(mutex_);
    calls_.push_back(id);
    changed_.notify_all();
    return changed_.wait_for(lock, kLimit, [&] { return open_.contains(id); });
  }

  void open(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    open_.insert(id);
    changed_.notify_all();
  }

  // Blocks until a job waited on `id`; false when none did within the limit.
  bool called(std::uint64_t id) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLimit, [&] { return std::ranges::count(calls_, id) > 0; });
  }

  std::vector<std::uint64_t> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  static constexpr std::chrono::seconds kLimit{20};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::uint64_t> open_;
  std::vector<std::uint64_t> calls_;
};

}  // namespace ovix::test
