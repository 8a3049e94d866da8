/*
 * Pushes bytes to a descriptor through one retry loop with two entries: a locked one that may wait
 * without end, and one for signal handlers that takes no lock and bounds each wait. The loop
 * reports a plain errno value, which the locked entry wraps in an IoError.
 */
#include "platform/terminal_writer.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace ovix::platform {

namespace {

std::mutex& terminal_mutex() {
  static std::mutex m;
  return m;
}

enum class Wait : unsigned char { Forever, Bounded };

// The write loop both roads share; only async-signal-safe calls. The errno value of the failure,
// or 0 once every byte is out.
int write_whole(int fd, std::string_view bytes, Wait wait) noexcept {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (put == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    pollfd p{fd, POLLOUT, 0};
    // The limit is per wait, not for the whole write: each accepted byte earns a new 1000 ms.
    const int ready = ::poll(&p, 1, wait == Wait::Forever ? -1 : kSignalWriteWaitMs);
    if (ready < 0 && errno != EINTR) return errno;
    if (ready == 0) return EAGAIN;
  }
  return 0;
}

}  // namespace

std::expected<void, IoError> write_to_terminal(int fd, std::string_view bytes) {
  std::lock_guard lock(terminal_mutex());
  if (fd != STDOUT_FILENO) {
    if (const int error = write_whole(fd, bytes, Wait::Forever); error != 0) {
      return std::unexpected(IoError::os("write to terminal", error));
    }
    return {};
  }
  ::flockfile(stdout);
  std::expected<void, IoError> result;
  // The stdio lock is held across flush and write, so another thread's printf cannot buffer or
  // emit text between them.
  if (std::fflush(stdout) != 0) {
    result = std::unexpected(IoError::os("flush standard output", errno));
  } else if (const int error = write_whole(fd, bytes, Wait::Forever); error != 0) {
    result = std::unexpected(IoError::os("write to terminal", error));
  }
  ::funlockfile(stdout);
  return result;
}

bool write_to_terminal_from_signal(int fd, std::string_view bytes) noexcept {
  return write_whole(fd, bytes, Wait::Bounded) == 0;
}

}  // namespace ovix::platform
