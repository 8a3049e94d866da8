/*
 * Checks that one `ConfigWriterLock` admits a single holder at a time and becomes unusable only
 * when an exception leaves a scope while the lock is held there. Callers keep the result of
 * `lock()` in a local, so the end of its scope releases the lock, and they test that result before
 * relying on it.
 */
#include "config/writer_lock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace ovix::config {
namespace {

TEST(WriterLock, SerialisesHolders) {
  ConfigWriterLock lock;
  int inside = 0;
  int most = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        auto held = lock.lock();
        ASSERT_TRUE(held);
        most = std::max(most, ++inside);  // unsynchronised on purpose: the lock must guard it
        std::this_thread::yield();        // widens the window another holder could enter
        --inside;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(most, 1);
}

TEST(WriterLock, AFailureReturnedAsAValueLeavesItUsable) {
  ConfigWriterLock lock;
  const auto failing_write = [&]() -> std::expected<void, std::string> {
    auto held = lock.lock();
    if (!held) return std::unexpected(held.error());
    // `held` is destroyed by this ordinary return with no exception in flight, which is what
    // separates it from the poisoning case.
    return std::unexpected("No space left on device (os error 28)");
  };
  EXPECT_FALSE(failing_write());
  EXPECT_FALSE(lock.poisoned());
  EXPECT_TRUE(lock.lock());
}

TEST(WriterLock, AnExceptionEscapingWhileHeldBreaksItForGood) {
  ConfigWriterLock lock;
  std::thread worker([&] {
    // The catch stays inside the thread, as an exception leaving a thread function calls
    // `std::terminate`. `held` is destroyed before the handler runs.
    try {
      auto held = lock.lock();
      ASSERT_TRUE(held);
      throw std::runtime_error("failed inside");
    } catch (const std::runtime_error&) {
    }
  });
  worker.join();
  EXPECT_TRUE(lock.poisoned());
  // Two tries show that a refused attempt doesn't clear the poisoned state.
  for (int i = 0; i < 2; ++i) {
    auto again = lock.lock();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");
  }
}

TEST(WriterLock, TakenDuringUnwindingItBreaksOnlyForItsOwnException) {
  ConfigWriterLock lock;
  struct TakesLockWhileUnwinding {
    ConfigWriterLock& lock;
    ~TakesLockWhileUnwinding() {
      auto held = lock.lock();  // an exception is already in flight, but not from in here
    }
  };
  try {
    TakesLockWhileUnwinding guard{lock};
    throw std::runtime_error("outside");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(lock.poisoned());
}

}  // namespace
}  // namespace ovix::config
