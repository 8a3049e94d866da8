#pragma once

// The backend on a terminal file descriptor (standard output in the program). The descriptor is
// borrowed, never closed.

#include "tui/backend.hpp"

namespace ovix::tui {

class FdBackend final : public Backend {
 public:
  explicit FdBackend(int fd) : fd_(fd) {}

  // TIOCGWINSZ on the descriptor.
  std::expected<Size, std::error_code> size() override;
  // Writes until every byte is out: partial writes continue, EINTR retries, and a descriptor in
  // non-blocking mode is waited on when it reports EAGAIN.
  std::expected<void, std::error_code> write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace ovix::tui
