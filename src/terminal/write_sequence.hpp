#pragma once

#include <expected>
#include <string_view>

#include "terminal/io_error.hpp"

namespace ovix::terminal {

// Writes `bytes` whole to standard output under its lock (anything the C library still buffers goes
// first), retrying interrupted and partial writes. Every escape sequence leaves through here.
std::expected<void, IoError> write_sequence(std::string_view bytes);

// The same to any descriptor; standard output is locked as above.
std::expected<void, IoError> write_sequence_to(int fd, std::string_view bytes);

}  // namespace ovix::terminal
