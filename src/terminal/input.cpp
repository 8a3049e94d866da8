/*
 * Waits for terminal input and hands it out one event at a time. Each pass of the wait loop
 * collects signals, returns a queued event if there is one, settles an escape sequence that has
 * waited too long, and only then polls. Bytes that arrive go through the decoder into the queue,
 * which the next pass looks at. The queue, the decoder and the grace start outlive a call, so
 * leftover events and half-read sequences carry over to the next one.
 */
#include "terminal/input.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "terminal/signal_guard.hpp"
#include "terminal/size.hpp"

namespace ovix::terminal {

namespace {

using Clock = std::chrono::steady_clock;

int poll_timeout_ms(Clock::time_point now, Clock::time_point until) {
  if (until <= now) return 0;
  // Rounded up so that the wait never ends just before its deadline.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  // The cap, about 12 days, keeps the value within an int; a longer wait just polls again, because
  // the caller works out the remainder anew.
  return static_cast<int>(std::min<long long>(ms, 1 << 30));
}

}  // namespace

std::expected<Input, platform::IoError> Input::open(int input_fd, int size_fd) {
  auto wake = signal_guard::open_wake_pipe();
  if (!wake) return std::unexpected(wake.error());
  return Input(input_fd, size_fd, *wake);
}

Input::Input(int input_fd, int size_fd, int wake_fd) : input_fd_(input_fd), size_fd_(size_fd), wake_fd_(wake_fd) {}

Input::Input(Input&& other) noexcept
    : input_fd_(other.input_fd_),
      size_fd_(other.size_fd_),
      wake_fd_(other.wake_fd_),
      decoder_(std::move(other.decoder_)),
      ready_(std::move(other.ready_)),
      waiting_since_(other.waiting_since_) {
  // Only one object may close the wake pipe, so the moved-from one gives up its claim and its
  // destructor does nothing.
  other.wake_fd_ = -1;
}

Input::~Input() {
  if (wake_fd_ >= 0) signal_guard::close_wake_pipe();
}

std::optional<platform::IoError> Input::collect_signals() {
  // Tested first, so a termination signal is reported even while events are still queued.
  if (int sig = signal_guard::termination_signal(); sig != 0)
    return platform::IoError::other("received " + signal_guard::signal_name(sig));
  if (signal_guard::take_resize()) {
    // However many SIGWINCH arrived, one event with the size as it is now.
    auto size = terminal_size(size_fd_);
    if (!size) return size.error();
    ready_.emplace_back(ResizeEvent{size->width, size->height});
  }
  if (signal_guard::take_stop()) ready_.emplace_back(StopRequested{});
  return std::nullopt;
}

// Called only after poll reports readable input, since the read could otherwise block past the
// deadline. One read can yield several events or none, as when it ends inside a sequence.
std::expected<void, platform::IoError> Input::read_input() {
  char buf[4096];
  ssize_t got = 0;
  do {
    got = ::read(input_fd_, buf, sizeof buf);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::unexpected(platform::IoError::os("read terminal input", errno));
  if (got == 0) return std::unexpected(platform::IoError::other("terminal input closed"));
  std::vector<Event> events;
  decoder_.feed(std::string_view(buf, static_cast<size_t>(got)), events);
  for (auto& e : events) ready_.push_back(std::move(e));
  // The grace runs from the last byte that arrived.
  if (decoder_.waiting_for_more()) waiting_since_ = Clock::now();
  return {};
}

std::expected<std::optional<Event>, platform::IoError> Input::wait_for_input(std::chrono::milliseconds timeout,
                                                                             int bell) {
  const auto deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
  bool polled = false;  // even a zero time-out looks at the terminal once
  bool rang = false;
  for (;;) {
    if (auto failed = collect_signals()) return std::unexpected(*failed);
    if (!ready_.empty()) {
      Event e = std::move(ready_.front());
      ready_.pop_front();
      return e;
    }
    auto now = Clock::now();
    auto until = deadline;
    // A lone Esc at a 20 ms time-out returns nothing at first; a later call, once 50 ms have
    // passed since the last byte, delivers the key.
    if (decoder_.waiting_for_more()) {
      auto grace_end = waiting_since_ + kEscapeGrace;
      if (grace_end <= now) {
        std::vector<Event> events;
        decoder_.time_out(events);
        for (auto& e : events) ready_.push_back(std::move(e));
        // Goes round again to return what the decoder gave up, or to wait on if it produced
        // nothing.
        continue;
      }
      until = std::min(until, grace_end);
    }
    // Comes after the queue check, so a bell or a passed deadline never hides an event that is
    // ready.
    if (rang || (polled && now >= deadline)) return std::nullopt;
    // poll skips a negative descriptor and leaves its revents at zero, so a bell of -1 needs no
    // special case.
    pollfd fds[3] = {{input_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}, {bell, POLLIN, 0}};
    int n = ::poll(fds, 3, poll_timeout_ms(now, until));
    polled = true;
    if (n < 0) {
      if (errno == EINTR) continue;  // the deadline is fixed, so the wait goes on with what is left
      return std::unexpected(platform::IoError::os("poll terminal input", errno));
    }
    // The pipe only ends the poll; what the signal means is picked up by collect_signals on the
    // next pass.
    if (fds[1].revents != 0) signal_guard::drain_wake_pipe();
    // Events read in the same poll still come first.
    rang = (fds[2].revents & POLLIN) != 0;
    // Readable input is tested before a hang-up, so bytes sent just before the terminal closed are
    // still read.
    if (fds[0].revents & POLLIN) {
      if (auto read = read_input(); !read) return std::unexpected(read.error());
    } else if (fds[0].revents & POLLNVAL) {
      // poll reports a closed descriptor through revents and does not set errno, so the error code
      // is given here.
      return std::unexpected(platform::IoError::os("poll terminal input", EBADF));
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      return std::unexpected(platform::IoError::other("terminal input hung up"));
    }
  }
}

}  // namespace ovix::terminal
