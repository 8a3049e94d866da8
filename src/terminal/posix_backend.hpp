#pragma once

// The terminal modes on a POSIX terminal: termios for raw mode, private-mode sequences for the
// rest. Every change is published to the signal guard, so a crash undoes exactly what is on.

#include <termios.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "terminal/backend.hpp"

namespace ovix::terminal {

class PosixBackend final : public TerminalBackend {
 public:
  // Raw mode is set on `input_fd`; sequences go to `output_fd`. The descriptor is never made
  // non-blocking.
  explicit PosixBackend(int input_fd = STDIN_FILENO, int output_fd = STDOUT_FILENO);
  ~PosixBackend() override;
  PosixBackend(const PosixBackend&) = delete;
  PosixBackend& operator=(const PosixBackend&) = delete;

  // The attributes saved at the first raw-on; every raw-off restores them.
  std::expected<void, platform::IoError> set_raw_mode(bool on) override;
  std::expected<void, platform::IoError> set_alternate_screen(bool on) override;
  std::expected<void, platform::IoError> set_cursor_hidden(bool hidden) override;
  std::expected<void, platform::IoError> set_mouse_capture(bool on) override;
  std::expected<void, platform::IoError> write_sequence(std::string_view bytes) override;

 private:
  std::expected<void, platform::IoError> write_mode(std::string_view bytes, bool& flag, bool value);
  void publish();

  int input_fd_;
  int output_fd_;
  std::optional<termios> saved_;
  bool raw_ = false;
  bool alternate_ = false;
  bool cursor_hidden_ = false;
  bool mouse_ = false;
  bool published_ = false;
};

// The backend on standard input and output, shared by the whole process.
std::shared_ptr<TerminalBackend> standard_backend();

}  // namespace ovix::terminal
