#pragma once

// Continue, abort and skip of the merge, rebase, cherry-pick, revert or bisect in progress. The
// executor proves that the same operation is still in progress and that the chosen action was
// allowed when planned and is allowed now, then runs the one Git command of that operation and
// action.

#include <filesystem>
#include <optional>

#include "git/command/git_command.hpp"
#include "git/command/git_settings.hpp"
#include "git/mutation/mutation_progress.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "git/repository/discovery.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::mutation {

// The command of an operation (row) and action (column):
//   continue  `-c core.editor=true <op> --continue` (never an editor; hooks may print without
//             bound, so standard error may be cut at the limit as for a commit)
//   abort     `<op> --abort`, `bisect reset`
//   skip      `<op> --skip`, `bisect skip`
// Nothing for skip during a merge and continue during a bisect, which no state allows.
std::optional<GitCommand> operation_command(const std::filesystem::path& repository, repository::OperationKind kind,
                                            repository::OperationAction action);

// Checks, reports ApplyingMutation and runs the payload's command. A failed check changes
// nothing; a failing command sets may-have-changed. Nothing on success.
std::optional<MutationOutcome> run_operation_mutation(const MutationRequest& request, const OperationPayload& payload,
                                                      const GitSettings& settings, const platform::CancelToken& cancel,
                                                      const MutationProgress& progress);

}  // namespace ovix::git::mutation
