#pragma once

// The three hunk kinds: stage, unstage and discard exact hunks. The executor proves that HEAD, the
// index entries and the worktree contents of the diffed paths are still those the hunks were
// chosen from, lets Git check the patch, proves it once more, and only then applies the patch. The
// patch is the plan's; nothing here edits or rebuilds it.

#include <optional>

#include "git/command/git_command.hpp"
#include "git/command/git_settings.hpp"
#include "git/mutation/mutation_progress.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::mutation {

inline constexpr const char* kHunkIdentityChanged =
    "index, baseline, or worktree identity changed; exact hunk refresh required";

// `apply`, `--cached` for the two index kinds, `--whitespace=nowarn`, `--reverse` for unstage and
// discard, `--check` when `check`; the plan's patch (the same shared bytes) on standard input and
// no file name. Without a plan the standard input is empty.
GitCommand apply_command(const MutationRequest& request, bool check);

// Nothing when the hunks were applied. Without a plan: invalid scope. An identity that cannot be
// read or differs (before or after the check run) ends it before any apply; Git refusing the
// patch in the check run is Rejected and changed nothing; a failing apply run may have changed
// the index or the worktree (a killed run can leave files half written or a lock behind).
std::optional<MutationOutcome> run_hunk_mutation(const MutationRequest& request, const GitSettings& settings,
                                                 const platform::CancelToken& cancel,
                                                 const MutationProgress& progress);

}  // namespace ovix::git::mutation
