#pragma once

#include <cstdint>
#include <expected>
#include <unistd.h>

#include "platform/io_error.hpp"

namespace ovix::terminal {

struct TerminalSize {
  uint16_t width = 0;   // columns
  uint16_t height = 0;  // rows
  friend constexpr bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The size of the terminal behind `fd`.
std::expected<TerminalSize, platform::IoError> terminal_size(int fd = STDOUT_FILENO);

}  // namespace ovix::terminal
