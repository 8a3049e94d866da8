#pragma once

// Non-blocking pipe input and output with one wait over several descriptors.

#include <chrono>
#include <expected>
#include <optional>
#include <span>

#include "platform/io_error.hpp"

namespace ovix::platform {

enum class IoWait : unsigned char { Read, Write };

struct PollItem {
  int fd = -1;                  // ignored when negative
  IoWait wait = IoWait::Read;
  bool ready = false;           // set by poll_io: readable (or at end / in error) or writable
};

// Waits until an item is ready or `timeout` has passed. An interrupted wait returns early with
// nothing ready.
std::expected<void, IoError> poll_io(std::span<PollItem> items, std::chrono::nanoseconds timeout);

// Reads into `buffer`: the count read (0 at end of file), or nullopt when nothing is available.
std::expected<std::optional<std::size_t>, IoError> read_some(int fd, std::span<char> buffer);

// Writes a prefix of `bytes` and returns its length (0 when the pipe is full). A reader that has
// gone away gives EPIPE as an error; SIGPIPE never reaches the process.
std::expected<std::size_t, IoError> write_some(int fd, std::span<const char> bytes);

}  // namespace ovix::platform
