/*
 * Fans tasks out over threads that join on destruction and gives every task an exception slot of
 * its own, so the slots need no lock.
 */
#include "platform/side_by_side.hpp"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace ovix::platform {

void run_side_by_side(std::span<const std::function<void()>> tasks) {
  std::vector<std::exception_ptr> failures(tasks.size());
  const auto run = [&](std::size_t i) {
    try {
      tasks[i]();
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(tasks.size());
    for (std::size_t i = 0; i + 1 < tasks.size(); ++i) {
      try {
        threads.emplace_back(run, i);
      } catch (const std::system_error&) {
        run(i);
      }
    }
    if (!tasks.empty()) run(tasks.size() - 1);
  }
  // The scope above has joined every thread by now, so the slots can be read without racing.
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace ovix::platform
