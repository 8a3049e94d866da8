#pragma once

// How the terminal modes are switched: the POSIX terminal in the program, a recording fake in tests.

#include <expected>
#include <string_view>

#include "platform/io_error.hpp"

namespace ovix::terminal {

class TerminalBackend {
 public:
  virtual ~TerminalBackend() = default;
  virtual std::expected<void, platform::IoError> set_raw_mode(bool on) = 0;
  virtual std::expected<void, platform::IoError> set_alternate_screen(bool on) = 0;
  virtual std::expected<void, platform::IoError> set_cursor_hidden(bool hidden) = 0;
  virtual std::expected<void, platform::IoError> set_mouse_capture(bool on) = 0;
  // Writes one escape sequence (decorations, pane controls, progress).
  virtual std::expected<void, platform::IoError> write_sequence(std::string_view bytes) = 0;
};

}  // namespace ovix::terminal
