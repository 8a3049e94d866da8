/*
 * Sends bytes to a descriptor whole, one caller at a time. A process-wide mutex covers every
 * descriptor, and standard output also takes the C library's stream lock.
 */
#include "terminal/write_sequence.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace ovix::terminal {

namespace {

std::mutex& output_mutex() {
  static std::mutex m;
  return m;
}

std::expected<void, IoError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::os("write to terminal", errno));
    }
    // Retrying a write that makes no progress could loop forever, so zero becomes EIO.
    if (put == 0) return std::unexpected(IoError::os("write to terminal", EIO));
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return {};
}

}  // namespace

std::expected<void, IoError> write_sequence_to(int fd, std::string_view bytes) {
  std::lock_guard lock(output_mutex());
  if (fd != STDOUT_FILENO) return write_all(fd, bytes);
  ::flockfile(stdout);
  std::expected<void, IoError> result;
  // write() bypasses the stdio buffer, so text buffered earlier must go out first to keep its
  // place.
  if (std::fflush(stdout) != 0) {
    // errno is captured before the unlock below can change it.
    result = std::unexpected(IoError::os("flush standard output", errno));
  } else {
    result = write_all(fd, bytes);
  }
  ::funlockfile(stdout);
  return result;
}

std::expected<void, IoError> write_sequence(std::string_view bytes) {
  return write_sequence_to(STDOUT_FILENO, bytes);
}

}  // namespace ovix::terminal
