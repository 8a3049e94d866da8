/*
 * Finishes, aborts or skips a step of the Git operation in progress. operation_command is a pure
 * table from operation and action to a Git command, and run_operation_mutation is the guard around
 * it. The guard detects the operation again, compares it with the planned one, and only then
 * reports the applying stage and runs the command. An empty result means success.
 */
#include "git/mutation/operation_mutation.hpp"

#include <string>
#include <vector>

#include "git/command/runner.hpp"
#include "git/repository/operation.hpp"

namespace ovix::git::mutation {

using repository::OperationAction;
using repository::OperationKind;

std::optional<GitCommand> operation_command(const std::filesystem::path& repository, OperationKind kind,
                                            OperationAction action) {
  // Only a value cast from outside the enumeration has no row.
  if (static_cast<unsigned>(kind) > static_cast<unsigned>(OperationKind::Bisect)) return std::nullopt;
  // This name becomes the Git subcommand itself, so it has to be spelled as Git expects it, such
  // as cherry-pick.
  const std::string op(repository::operation_kind_name(kind));
  switch (action) {
    case OperationAction::Continue: {
      if (kind == OperationKind::Bisect) return std::nullopt;
      // The message Git prepared is taken as it stands; no editor ever opens.
      auto command = GitCommand::make(repository, std::vector<std::string>{"-c", "core.editor=true", op, "--continue"})
                         .as(GitAccess::Change);
      // Set for continue alone; the abort and skip commands below keep the default.
      command.allow_stderr_truncation = true;
      return command;
    }
    case OperationAction::Abort:
      // Bisect has no --abort option; reset is the subcommand that ends it and returns to the
      // original checkout.
      if (kind == OperationKind::Bisect) return GitCommand::make(repository, {"bisect", "reset"}).as(GitAccess::Change);
      return GitCommand::make(repository, std::vector<std::string>{op, "--abort"}).as(GitAccess::Change);
    case OperationAction::Skip:
      if (kind == OperationKind::Merge) return std::nullopt;
      if (kind == OperationKind::Bisect) return GitCommand::make(repository, {"bisect", "skip"}).as(GitAccess::Change);
      return GitCommand::make(repository, std::vector<std::string>{op, "--skip"}).as(GitAccess::Change);
  }
  // Reached only by an action value cast from outside the enumeration.
  return std::nullopt;
}

std::optional<MutationOutcome> run_operation_mutation(const MutationRequest& request, const OperationPayload& payload,
                                                      const GitSettings& settings, const platform::CancelToken& cancel,
                                                      const MutationProgress& progress) {
  // Read afresh from the Git directory, since the user may have finished or aborted the operation
  // elsewhere after the plan was made.
  auto now = repository::detect_operation(payload.git_dir);
  if (!now) return MutationOutcome::invalid_scope(request, now.error().display());
  // The test of *now must come first, because the later terms dereference it; it is empty when no
  // operation is in progress. A merge planned but a rebase found fails on the kind, even if both
  // allow Abort.
  const bool same = *now && (*now)->kind == payload.planned.kind && payload.planned.allows(payload.action) &&
                    (*now)->allows(payload.action);
  // The command row is the payload's kind, so a cell no state allows is refused here as well.
  auto command = operation_command(request.repository_path, payload.planned.kind, payload.action);
  // Refusing before the progress report means a stale request never shows the applying stage.
  if (!same || !command) {
    return MutationOutcome::stale(request, "repository operation state or available actions changed; refresh required");
  }
  progress.report(MutationStage::ApplyingMutation);
  auto ran = run(settings, *command, cancel);
  // A failure may still have moved the repository: a rebase that continues and stops at the next
  // conflict exits non-zero after applying commits. Hence may_have_changed is true, and the exit
  // is classed Command, not Rejected.
  if (!ran) return MutationOutcome::from_git_error(request, ran.error(), true, false);
  return std::nullopt;
}

}  // namespace ovix::git::mutation
