#pragma once

// The mutation executor: carries out one planned change on the mutation task's thread. It
// reports its stages, re-checks what the request was planned on, runs the kind's fixed Git
// commands and ends in one success or one outcome; it never retries and never asks anything.
// Each family of kinds has its own file (paths in path_mutation.hpp); this one dispatches.

#include "git/command/git_settings.hpp"
#include "git/mutation/mutation_progress.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::mutation {

// What the mutation task runs every command of a request with: "git", 30 seconds per command,
// 16 MiB of standard output and 16 KiB of standard error.
GitSettings mutation_settings();

// Reports VerifyingExactScope, then hands the request to its kind's executor, which first checks
// that the payload its kind needs is there. Holds nothing between requests.
MutationResult run_mutation(const MutationRequest& request, const GitSettings& settings,
                            const platform::CancelToken& cancel, const MutationProgress& progress);

}  // namespace ovix::git::mutation
