#pragma once

// Stashes are only pushed and applied. An apply names the stash by its object id, so it reaches
// exactly the stash the user chose even after others were pushed on top; nothing here drops or
// pops one, so an apply that goes wrong never loses the stash.

#include <optional>
#include <string>
#include <vector>

#include "git/command/git_settings.hpp"
#include "git/mutation/mutation_progress.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::mutation {

// The arguments after the repository: `stash push --include-untracked`, with `--message` and the
// message as typed unless it is blank after trimming; `stash apply --index` and the object id for
// both apply variants.
std::vector<std::string> stash_arguments(const StashPayload& payload);

// Reports ApplyingMutation at once (a stash makes no check of its own) and runs the payload's
// command; a failure may have changed the repository.
std::optional<MutationOutcome> run_stash_mutation(const MutationRequest& request, const StashPayload& payload,
                                                  const GitSettings& settings, const platform::CancelToken& cancel,
                                                  const MutationProgress& progress);

}  // namespace ovix::git::mutation
