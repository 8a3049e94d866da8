#pragma once

// Runs the status command in a working-tree root and reads its output.

#include <array>
#include <expected>
#include <filesystem>
#include <string_view>

#include "git/command/git_settings.hpp"
#include "git/repository/repository_error.hpp"
#include "git/status/status_entry.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::status {

// The arguments after the common prefix.
inline constexpr std::array<std::string_view, 6> kStatusArgs{
    "status", "--porcelain=v2", "-z", "--untracked-files=all", "--renames", "--ignore-submodules=none",
};

// Whether the status looks into submodules (Git runs a status inside each checked-out one) or
// leaves them out altogether; both read the same for an index that holds no submodule.
enum class Submodules { Included, Left };

// A failed run is RepositoryError::Git, output that does not parse RepositoryError::Status.
std::expected<StatusMap, repository::RepositoryError> load_status(const GitSettings& settings,
                                                                  const platform::CancelToken& cancel,
                                                                  const std::filesystem::path& worktree_root,
                                                                  Submodules submodules = Submodules::Included);

}  // namespace ovix::git::status
