#include "tui/fd_backend.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace ovix::tui {

namespace {

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

}  // namespace

std::expected<Size, std::error_code> FdBackend::size() {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) return std::unexpected(last_error());
  return Size{ws.ws_col, ws.ws_row};
}

std::expected<void, std::error_code> FdBackend::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return std::unexpected(last_error());
      continue;
    }
    if (n == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    return std::unexpected(last_error());
  }
  return {};
}

}  // namespace ovix::tui
