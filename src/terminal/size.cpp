/*
 * Asks the kernel for the window size of a descriptor and returns it, or the errno of the failed
 * query.
 */
#include "terminal/size.hpp"

#include <sys/ioctl.h>

#include <cerrno>

namespace ovix::terminal {

std::expected<TerminalSize, platform::IoError> terminal_size(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return std::unexpected(platform::IoError::os("query terminal size", errno));
  return TerminalSize{ws.ws_col, ws.ws_row};
}

}  // namespace ovix::terminal
