#pragma once

// Reading whole files, and opening a file without following a link at its last component.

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
