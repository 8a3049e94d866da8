#pragma once

// Reading the terminal: one event at a time, with a time-out, never busy. A poll on the terminal,
// on a self-pipe that SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGTSTP write to, and on the
// caller's bell.

#include <unistd.h>

#include <chrono>
#include <deque>
#include <expected>
#include <optional>

#include "platform/io_error.hpp"
#include "terminal/event.hpp"
#include "terminal/input_decoder.hpp"

namespace ovix::terminal {

class Input {
 public:
  // How long a lone Esc waits for the rest of a sequence before it counts as the Esc key.
  static constexpr std::chrono::milliseconds kEscapeGrace{50};

  // Reads from `input_fd`; a resize is measured on `size_fd`. One Input may be open at a time.
  static std::expected<Input, platform::IoError> open(int input_fd = STDIN_FILENO, int size_fd = STDOUT_FILENO);

  Input(Input&& other) noexcept;
  Input& operator=(Input&&) = delete;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  // One event, or nothing when `timeout` passed without one, or as soon as `bell` (a descriptor,
  // -1 for none) is readable; the bell is the caller's to empty. Errors: the end of input or a
  // hang-up, a failed read, a failed size query after SIGWINCH, and SIGTERM, SIGHUP, SIGINT or
  // SIGQUIT (named).
  std::expected<std::optional<Event>, platform::IoError> wait_for_input(std::chrono::milliseconds timeout,
                                                                        int bell = -1);

 private:
  Input(int input_fd, int size_fd, int wake_fd);
  std::expected<void, platform::IoError> read_input();
  std::optional<platform::IoError> collect_signals();

  int input_fd_;
  int size_fd_;
  int wake_fd_;  // -1 once moved from
  InputDecoder decoder_;
  std::deque<Event> ready_;
  std::chrono::steady_clock::time_point waiting_since_{};  // when an incomplete sequence began
};

}  // namespace ovix::terminal
