#pragma once

// Which operation (merge, rebase, cherry-pick, revert, bisect) is in progress, read from the
// marker entries Git keeps in the git directory.

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "git/repository/discovery.hpp"
#include "git/repository/repository_error.hpp"
#include "platform/io_error.hpp"

namespace ovix::git::repository {

// Markers checked in order, the first found wins: rebase-merge (rebase); rebase-apply, only with
// rebase-apply/rebasing (rebase); CHERRY_PICK_HEAD; REVERT_HEAD; MERGE_HEAD; BISECT_START. The
// detected kind gets its default actions. A marker that cannot be inspected fails with
// OperationMetadata naming the git directory.
std::expected<std::optional<OperationState>, RepositoryError> detect_operation(const std::filesystem::path& git_dir);

}  // namespace ovix::git::repository
