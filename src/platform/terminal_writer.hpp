#pragma once

// The one way bytes reach the terminal. Frames, mode switches, decorations and the sequences of a
// sibling terminal all leave through write_to_terminal: one process-wide lock, so bytes of two
// threads never interleave inside a sequence, and the whole care a terminal needs (short writes
// continue, EINTR retries, a non-blocking descriptor that reports EAGAIN is waited on).
//
// A dying process cannot take a lock or allocate. The crash path that restores the terminal has
// its own lock-free road, write_to_terminal_from_signal, with the same care in async-signal-safe
// calls only. It is for that path alone: its bytes may land inside a sequence another thread was
// writing when the signal came, which the leave sequence then follows.

#include <cstddef>
#include <expected>
#include <string_view>

#include "platform/io_error.hpp"

namespace ovix::platform {

// Writes `bytes` whole to `fd` under the terminal lock. For standard output, whatever the C
// library still buffers goes first. Failures are "write to terminal" or "flush standard output".
std::expected<void, IoError> write_to_terminal(int fd, std::string_view bytes);

// Writes `bytes` to `fd` without the lock; async-signal-safe. Gives up at an error, or when a full
// terminal takes nothing for `kSignalWriteWaitMs`, so a dying process is never held for long.
// Whether every byte was written.
inline constexpr int kSignalWriteWaitMs = 1000;
bool write_to_terminal_from_signal(int fd, std::string_view bytes) noexcept;

}  // namespace ovix::platform
