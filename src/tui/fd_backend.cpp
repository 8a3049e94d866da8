/*
 * Reads the terminal's size from the kernel, reporting a failed ioctl as an IoError, and passes
 * frames on to the shared terminal writer.
 */
#include "tui/fd_backend.hpp"

#include <sys/ioctl.h>

#include <cerrno>

#include "platform/terminal_writer.hpp"

namespace ovix::tui {

std::expected<Size, platform::IoError> FdBackend::size() {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) return std::unexpected(platform::IoError::os("query terminal size", errno));
  return Size{ws.ws_col, ws.ws_row};
}

std::expected<void, platform::IoError> FdBackend::write(std::string_view bytes) {
  return platform::write_to_terminal(fd_, bytes);
}

}  // namespace ovix::tui
