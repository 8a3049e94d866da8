/*
 * Carries out mode changes on two descriptors: termios calls on the input, escape sequences on the
 * output. Each successful change updates its flag and then hands the signal guard a new restore
 * plan built from all the flags. Sequences sent through write_sequence touch neither flags nor
 * plan.
 */
#include "terminal/posix_backend.hpp"

#include <cerrno>
#include <string>

#include "platform/terminal_writer.hpp"
#include "terminal/mode_sequences.hpp"
#include "terminal/signal_guard.hpp"

namespace ovix::terminal {

namespace {

// Raw attributes derived from `saved`: no echo, no canonical mode, no signal keys, no flow
// control, no CR/NL translation on input or output, 8-bit characters, reads of at least one byte.
termios raw_attributes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CSIZE is a multi-bit field, so it is cleared before CS8 is put in.
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

PosixBackend::PosixBackend(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {}

PosixBackend::~PosixBackend() {
  // A backend that published nothing leaves the guard's current plan alone.
  if (published_) signal_guard::set_restore_plan({});
}

std::expected<void, platform::IoError> PosixBackend::set_raw_mode(bool on) {
  if (on) {
    // Attributes are read only once; reading them again while raw mode is on would save the raw
    // ones as the state to restore.
    if (!saved_) {
      termios current{};
      if (::tcgetattr(input_fd_, &current) != 0)
        return std::unexpected(platform::IoError::os("read terminal attributes", errno));
      saved_ = current;
    }
    termios raw = raw_attributes(*saved_);
    if (::tcsetattr(input_fd_, TCSANOW, &raw) != 0)
      return std::unexpected(platform::IoError::os("enable raw mode", errno));
    raw_ = true;
  } else {
    if (saved_ && ::tcsetattr(input_fd_, TCSANOW, &*saved_) != 0)
      return std::unexpected(platform::IoError::os("disable raw mode", errno));
    raw_ = false;
  }
  publish();
  return {};
}

// On a failed write the flag and the published plan keep their previous state.
std::expected<void, platform::IoError> PosixBackend::write_mode(std::string_view bytes, bool& flag, bool value) {
  auto written = platform::write_to_terminal(output_fd_, bytes);
  if (!written) return written;
  flag = value;
  publish();
  return {};
}

std::expected<void, platform::IoError> PosixBackend::set_alternate_screen(bool on) {
  return write_mode(on ? kEnterAlternateScreen : kLeaveAlternateScreen, alternate_, on);
}

std::expected<void, platform::IoError> PosixBackend::set_cursor_hidden(bool hidden) {
  return write_mode(hidden ? kHideCursor : kShowCursor, cursor_hidden_, hidden);
}

std::expected<void, platform::IoError> PosixBackend::set_mouse_capture(bool on) {
  return write_mode(on ? kEnableMouseCapture : kDisableMouseCapture, mouse_, on);
}

std::expected<void, platform::IoError> PosixBackend::write_sequence(std::string_view bytes) {
  return platform::write_to_terminal(output_fd_, bytes);
}

// The leave order of the modes, reduced to what a dying process can still do.
void PosixBackend::publish() {
  // With mouse capture and the alternate screen on and the cursor visible, this becomes mouse-off
  // followed by leaving the screen.
  std::string leave;
  if (mouse_) leave += kDisableMouseCapture;
  if (cursor_hidden_) leave += kShowCursor;
  if (alternate_) leave += kLeaveAlternateScreen;
  signal_guard::RestorePlan plan;
  plan.output_fd = output_fd_;
  plan.leave_sequence = leave;
  plan.termios_fd = input_fd_;
  // Null while raw mode is off, even though saved_ keeps its attributes for the next raw-on.
  plan.saved = raw_ && saved_ ? &*saved_ : nullptr;
  signal_guard::set_restore_plan(plan);
  published_ = true;
}

std::shared_ptr<TerminalBackend> standard_backend() {
  // Built on the first call; later calls share the same saved attributes and flags.
  static const std::shared_ptr<TerminalBackend> backend = std::make_shared<PosixBackend>();
  return backend;
}

}  // namespace ovix::terminal
