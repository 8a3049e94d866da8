/*
 * Runs four tasks together, two of which throw, and checks that the call waits for them all before
 * it rethrows the failure of the earliest task in the list, whichever threw first in time.
 */
#include "platform/side_by_side.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ovix::platform {
namespace {

TEST(SideBySide, EveryTaskEndsBeforeTheFirstTasksFailureIsThrown) {
  // Atomic because tasks may count on different threads; last_on is read only after the call has
  // ended.
  std::atomic<int> ended{0};
  std::thread::id last_on;
  const std::function<void()> tasks[] = {
      [&] {
        ++ended;
        throw std::runtime_error("first");
      },
      [&] {
        ++ended;
        throw std::runtime_error("second");
      },
      [&] { ++ended; },
      [&] {
        last_on = std::this_thread::get_id();
        ++ended;
      },
  };
  try {
    run_side_by_side(tasks);
    FAIL() << "nothing was thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "first");
  }
  EXPECT_EQ(ended.load(), 4);
  EXPECT_EQ(last_on, std::this_thread::get_id());  // the last task runs on the calling thread

  run_side_by_side({});  // nothing to run
}

}  // namespace
}  // namespace ovix::platform
