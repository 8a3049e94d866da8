#pragma once

// The repository path of a run: the command line's path, else the current directory, used as
// given (neither made absolute nor canonical), and it must be a directory.

#include <expected>
#include <filesystem>
#include <optional>

#include "startup/startup_error.hpp"

namespace ovix::startup {

// `given` when present, else the current directory; checked with stat(2), following links.
std::expected<std::filesystem::path, StartupError> repository_path(const std::optional<std::filesystem::path>& given);

}  // namespace ovix::startup
