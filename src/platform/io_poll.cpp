/*
 * Wraps ppoll, read and write so that "nothing to do right now" comes back as an ordinary result
 * and not as an error. A caller waits in poll_io, then uses read_some or write_some on the items
 * marked ready. The descriptors must already be non-blocking: nothing here sets that.
 */
#include "platform/io_poll.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace ovix::platform {

std::expected<void, IoError> poll_io(std::span<PollItem> items, std::chrono::nanoseconds timeout) {
  std::vector<pollfd> fds;
  fds.reserve(items.size());
  for (PollItem& item : items) {
    // Cleared before the wait, so an interrupted or failed ppoll leaves no stale ready flag from
    // an earlier round.
    item.ready = false;
    short events = item.wait == IoWait::Read ? POLLIN : POLLOUT;
    fds.push_back(pollfd{item.fd, events, 0});
  }
  // ppoll rejects a negative time with EINVAL, so a deadline already past becomes a plain check
  // without waiting. 1.5 s splits into 1 second and 500'000'000 nanoseconds.
  if (timeout.count() < 0) timeout = std::chrono::nanoseconds(0);
  timespec ts{static_cast<time_t>(timeout.count() / 1'000'000'000), static_cast<long>(timeout.count() % 1'000'000'000)};
  int n = ::ppoll(fds.data(), fds.size(), &ts, nullptr);
  if (n < 0) {
    if (errno == EINTR) return {};
    return std::unexpected(IoError::from_errno(errno));
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].ready = items[i].fd >= 0 && fds[i].revents != 0;
  }
  return {};
}

std::expected<std::optional<std::size_t>, IoError> read_some(int fd, std::span<char> buffer) {
  while (true) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n >= 0) return std::optional<std::size_t>(static_cast<std::size_t>(n));
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::optional<std::size_t>{};
    return std::unexpected(IoError::from_errno(errno));
  }
}

std::expected<std::size_t, IoError> write_some(int fd, std::span<const char> bytes) {
  // A write to a pipe without readers raises SIGPIPE at this thread. Keep it blocked for the
  // write and take it back afterwards, so the process survives even without ignoring SIGPIPE.
  sigset_t pipe_only;
  sigset_t saved;
  sigset_t pending;
  ::sigemptyset(&pipe_only);
  ::sigaddset(&pipe_only, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_only, &saved);
  ::sigpending(&pending);
  // A SIGPIPE pending before the write belongs to someone else and must stay pending, so it is not
  // consumed below.
  const bool already_pending = ::sigismember(&pending, SIGPIPE) == 1;

  ssize_t n;
  while ((n = ::write(fd, bytes.data(), bytes.size())) < 0 && errno == EINTR) {
  }
  // Saved at once, because sigtimedwait may overwrite errno before the result is judged.
  const int error = errno;
  if (n < 0 && error == EPIPE && !already_pending) {
    timespec zero{};
    while (::sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);

  if (n >= 0) return static_cast<std::size_t>(n);
  if (error == EAGAIN || error == EWOULDBLOCK) return std::size_t{0};
  return std::unexpected(IoError::from_errno(error));
}

}  // namespace ovix::platform
