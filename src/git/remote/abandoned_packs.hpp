#pragma once

// Git keeps the pack it is receiving in objects/pack under a temporary name (tmp_pack_*, with
// tmp_idx_* and the like) and does not remove it when it is told to end, so a fetch that ovix
// stops leaves it behind, as large as what had arrived. These are found and removed once the
// fetch's processes are gone.

#include <filesystem>

#include "git/command/git_settings.hpp"

namespace ovix::git::remote {

// Removes the temporary files in `pack_directory` written at or after `since` that no process
// holds open: an older one, or one a Git of someone else is still writing, is left alone.
void remove_abandoned_packs(const std::filesystem::path& pack_directory, std::filesystem::file_time_type since);

// The same for the repository a fetch ran in (`worktree`, as the fetch was started with -C),
// whose pack folder Git names.
void remove_abandoned_packs_of(const std::filesystem::path& worktree, const GitSettings& settings,
                               std::filesystem::file_time_type since);

}  // namespace ovix::git::remote
