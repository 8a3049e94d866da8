#pragma once

// The backend on a terminal file descriptor (standard output in the program). The descriptor is
// borrowed, never closed. Frames leave through the one terminal writer, under the lock the mode
// sequences take too.

#include "tui/backend.hpp"

namespace ovix::tui {

class FdBackend final : public Backend {
 public:
  explicit FdBackend(int fd) : fd_(fd) {}

  // TIOCGWINSZ on the descriptor.
  std::expected<Size, platform::IoError> size() override;
  // platform::write_to_terminal: every byte, through partial writes, EINTR and EAGAIN.
  std::expected<void, platform::IoError> write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace ovix::tui
