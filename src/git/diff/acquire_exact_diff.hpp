#pragma once

// Exact diff acquisition: one patch command (or a no-index diff for one untracked file), the
// patch parsed, the whole contents fetched, and for worktree, index and stash targets proof that
// the repository did not change meanwhile. It never guesses: a patch that does not parse or a
// repository that moved fails the whole acquisition.
//
// A plain blocking function: the diff job runs it on its worker thread with the job's token.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/git_settings.hpp"
#include "git/diff/diff_error.hpp"
#include "git/diff/diff_request.hpp"
#include "git/diff/exact_diff.hpp"
#include "git/repository/held_back.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::diff {

// The settings of the diff job: "git", 4,194,304 bytes of standard output (the patch limit),
// 65,536 of standard error, 30 seconds.
GitSettings diff_job_settings();

// The arguments after "--no-optional-locks -C <root>" of the patch command for `request`.
std::vector<std::string> patch_command_args(const DiffRequest& request);
// The same comparison shown with the `output` options instead of the patch's.
std::vector<std::string> comparison_args(const DiffRequest& request, std::span<const std::string> output);

// `root` is the worktree root: every command runs there and every request path is relative to it.
// While the repository is untrusted the runner holds back what `held_back` names; a working-tree
// comparison that needs one of its filter drivers fails with FiltersHeldBack rather than showing
// content Git did not filter, and one that needs objects a partial clone lacks (Git may not fetch
// them) with NotInPartialClone. A working-tree or index comparison of a path whose working-tree
// file holds more than `file_limit` bytes fails with TooLarge before anything runs or is read: Git
// would read the whole file to hash it, and so would the identity.
std::expected<ExactDiff, DiffError> acquire_exact_diff(
    const std::filesystem::path& root, const DiffRequest& request, const GitSettings& settings,
    const platform::CancelToken& cancel, const repository::HeldBack& held_back = {},
    std::uint64_t file_limit = std::numeric_limits<std::uint64_t>::max());

// The paths a folder row stands for: every changed path below `folder`, told by `covers` rather
// than listed, since a folder may hold hundreds of thousands of them.
struct FolderScope {
  std::filesystem::path folder;
  std::function<bool(std::string_view)> covers;
};

// The diff of a folder row: `request` without paths, for the paths of `scope`. Git's diff is given
// the folder as one literal pathspec (each literal path would cost Git a match against every
// index entry), only to learn which of the paths it shows a file for; those paths alone, at most
// two per file of the capped patch, are then acquired as acquire_exact_diff does, their identity
// read before and after. The result's request names them; the notices of the folder's own patch
// (cut, or files dropped) are kept. When the folder shows none of the paths no identity is read
// and the diff is empty.
std::expected<ExactDiff, DiffError> acquire_folder_diff(const std::filesystem::path& root, const DiffRequest& request,
                                                        const FolderScope& scope, const GitSettings& settings,
                                                        const platform::CancelToken& cancel,
                                                        const repository::HeldBack& held_back = {});

}  // namespace ovix::git::diff
