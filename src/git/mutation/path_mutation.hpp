#pragma once

// The four path kinds: stage, unstage, discard tracked changes and delete untracked paths. All
// re-check the paths (safe, no ancestor a link). Staging and unstaging act on whatever the files
// and the index hold when Git runs; discarding and deleting destroy worktree bytes, so they also
// re-read the identity the user confirmed and change nothing when it differs. Paths go to Git in
// batches that keep each command line short.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "git/command/git_command.hpp"
#include "git/command/git_settings.hpp"
#include "git/mutation/mutation_progress.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::mutation {

inline constexpr std::size_t kMaxBatchPaths = 128;
inline constexpr std::uint64_t kMaxBatchWeight = 16384;

inline constexpr const char* kPathIdentityChanged =
    "index, baseline, or worktree identity changed after the confirmation opened; refresh required";
inline constexpr const char* kMissingPathIdentity = "missing confirmed path identity";

// Twice the UTF-16 code units of the path's lossily decoded text, plus one; saturating.
std::uint64_t path_weight(const std::filesystem::path& path);

// The paths, in order, cut into batches of at most kMaxBatchPaths whose summed weight stays within
// kMaxBatchWeight; a path heavier than that forms a batch of its own. Views into `paths`.
std::vector<std::span<const std::filesystem::path>> path_batches(std::span<const std::filesystem::path> paths);

// The Git command of one batch of a path kind.
using PathCommandBuilder =
    std::function<GitCommand(const MutationRequest& request, std::span<const std::filesystem::path> batch)>;

// The command builder of a path kind: `--literal-pathspecs` and `add`, `restore --staged` (or
// `rm --cached --force --ignore-unmatch --quiet` when the planned HEAD is unborn),
// `restore --worktree` or `clean -f -q`; then `--` and the batch. Nothing for other kinds.
std::optional<PathCommandBuilder> path_command_builder(MutationKind kind);

// Normalises and checks the paths (a refusal runs no Git); for a discard or delete, reads the
// paths' identity again and refuses as stale when it differs from the confirmed one (without
// one, the request is refused as invalid); reports ApplyingMutation, then runs one command per
// batch. The first failing batch ends the run with may-have-changed set; later
// batches do not run. Nothing when every batch succeeded.
std::optional<MutationOutcome> run_path_mutation(const MutationRequest& request, const GitSettings& settings,
                                                 const platform::CancelToken& cancel, const MutationProgress& progress,
                                                 const PathCommandBuilder& build_command);

}  // namespace ovix::git::mutation
