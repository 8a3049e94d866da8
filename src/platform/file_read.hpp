#pragma once

// Reading whole files, bounded reads of regular files, and opening a file without following a link at its last component.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "platform/fd.hpp"
#include "platform/io_error.hpp"

namespace ovix::platform {

// Everything from the descriptor's position to end of file.
std::expected<std::string, IoError> read_all(int fd);

// The whole file at `path`, links followed. A missing file is os code ENOENT.
std::expected<std::string, IoError> read_file(const std::filesystem::path& path);

enum class RegularReadFailure : std::uint8_t {
  Missing,     // nothing at the path, or a link naming nothing
  NotRegular,  // a FIFO, device or socket; nothing was read from it and nothing waited for
  TooLarge,    // larger than the limit; `size` is how large
  Io,          // `error` says why; a folder gives EISDIR, as reading it would
};

struct RegularReadError {
  RegularReadFailure kind = RegularReadFailure::Io;
  IoError error;  // the operating system's failure, for `Io`; empty otherwise
  std::uint64_t size = 0;
};

// The whole regular file at `path`, links followed, when it holds at most `limit` bytes. The open
// does not wait on a FIFO, and the kind and size are checked on the opened descriptor before
// anything is read; a file that grows past the limit while being read is refused too.
std::expected<std::string, RegularReadError> read_regular_file(const std::filesystem::path& path,
                                                               std::size_t limit);

// The same checks and bounded read on a descriptor already open for reading (from its position);
// `Missing` never comes back.
std::expected<std::string, RegularReadError> read_regular_fd(int fd, std::size_t limit);

enum class NoFollowOutcome : std::uint8_t {
  Missing,        // nothing at the path
  Regular,        // a regular file, open for reading in `fd`
  NotRegular,     // a link, folder, FIFO, device or socket; nothing was read from it
  Unopened,       // a regular file that could not be opened; `error` says why
  Uninspectable,  // its kind could not be found out; `error` says why
};

struct NoFollowFile {
  NoFollowOutcome outcome = NoFollowOutcome::Missing;
  Fd fd{};
  IoError error{};  // for Unopened and Uninspectable
};

// Opens the path once, without following a link at its last component and without waiting on a
// FIFO, and keeps the descriptor only when it is a regular file. Reading from that descriptor
// reads the very file that was checked, whatever is put at the path afterwards.
NoFollowFile open_regular_nofollow(const std::filesystem::path& path);

}  // namespace ovix::platform
