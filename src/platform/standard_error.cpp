/*
 * Hands out one process-wide mutex and a write loop that leaves the locking to its caller.
 */
#include "platform/standard_error.hpp"

#include <errno.h>
#include <unistd.h>

namespace ovix::platform {

std::mutex& standard_error_lock() {
  static std::mutex lock;
  return lock;
}

bool write_standard_error(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A zero count also ends the loop, which could otherwise spin.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace ovix::platform
