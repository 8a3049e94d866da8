/*
 * Builds the records a mutation ends with. The failure factories all go through make, so copying
 * the request's identifying fields and redacting the texts happen in one place. from_path_error
 * sorts a refused path into either from_git_error or invalid_scope, and from_git_error separates a
 * process that exited from a runner that failed. The records own copies of what they take from the
 * request, so they can outlive it.
 */
#include "git/mutation/mutation_result.hpp"

#include <array>
#include <cstddef>

#include "git/remote/redaction.hpp"

namespace ovix::git::mutation {

std::string_view mutation_stage_text(MutationStage stage) {
  // Indexed by the enumerator's number, so the order here must follow MutationStage:
  // ApplyingMutation is 3 and yields the fourth text. The views point at string literals and stay
  // valid after the function returns.
  constexpr std::array<std::string_view, 4> texts = {
      "verifying exact scope",
      "checking generated patch",
      "writing secure commit message",
      "applying mutation",
  };
  const auto index = static_cast<std::size_t>(stage);
  // A value cast from outside the enumeration gives an empty text instead of a read past the
  // array.
  return index < texts.size() ? texts[index] : std::string_view();
}

}  // namespace ovix::git::mutation

namespace ovix::git::mutation {

namespace {

// from_git_error takes exited processes out first, so the default branch stands for the remaining
// ways a run can fail, not for a non-zero exit.
MutationFailureClass runner_failure_class(const GitProcessError& error) {
  switch (error.kind()) {
    case GitProcessError::Kind::OutputLimit: return MutationFailureClass::OutputLimit;
    case GitProcessError::Kind::Cancelled: return MutationFailureClass::Cancelled;
    case GitProcessError::Kind::TimedOut: return MutationFailureClass::TimedOut;
    default: return MutationFailureClass::Command;
  }
}

}  // namespace

MutationOutcome MutationOutcome::make(const MutationRequest& request, MutationFailureClass failure_class,
                                      std::optional<std::int32_t> exit_code, std::string diagnostics,
                                      bool diagnostics_truncated, std::string message, bool may_have_changed) {
  MutationOutcome outcome;
  outcome.worktree = request.worktree_path;
  outcome.repository = request.repository_path;
  outcome.paths = request.paths;
  outcome.hunk_ids = request.hunk_ids;
  outcome.labels = request.labels;
  // Hooks print anything and Git repeats URLs with their credentials and query in its errors;
  // an outcome is shown and kept, so it never holds them.
  outcome.diagnostics = remote::redact_credentials(diagnostics);
  // The message needs the same filter as the diagnostics, because from_git_error passes the
  // error's display text here.
  outcome.message = remote::redact_credentials(message);
  outcome.exit_code = exit_code;
  outcome.request_id = request.request_id;
  outcome.kind = request.kind;
  outcome.sub_kind = request.sub_kind;
  outcome.diagnostics_truncated = diagnostics_truncated;
  outcome.may_have_changed = may_have_changed;
  outcome.failure_class = failure_class;
  return outcome;
}

// No exit code and no diagnostics, since no Git exit stands behind this refusal; the final false
// tells the application that nothing was changed.
MutationOutcome MutationOutcome::invalid_scope(const MutationRequest& request, std::string message) {
  return make(request, MutationFailureClass::InvalidScope, std::nullopt, {}, false, std::move(message), false);
}

MutationOutcome MutationOutcome::stale(const MutationRequest& request, std::string message) {
  return make(request, MutationFailureClass::StaleIdentityCheck, std::nullopt, {}, false, std::move(message), false);
}

MutationOutcome MutationOutcome::from_git_error(const MutationRequest& request, const GitProcessError& error,
                                                bool may_have_changed, bool exit_is_rejection) {
  // Only an exited process has an exit code and standard error to keep. For example, exit code 1
  // with exit_is_rejection set becomes Rejected with exit_code 1, while a timeout becomes TimedOut
  // with no exit code, whatever that flag says.
  if (const auto* exited = std::get_if<GitProcessError::Exited>(&error.value)) {
    return make(request, exit_is_rejection ? MutationFailureClass::Rejected : MutationFailureClass::Command,
                exited->code, exited->stderr_bytes, exited->stderr_truncated, error.display(), may_have_changed);
  }
  return make(request, runner_failure_class(error), std::nullopt, {}, false, error.display(), may_have_changed);
}

MutationOutcome MutationOutcome::from_path_error(const MutationRequest& request,
                                                 const identity::WorktreePathError& error) {
  // A Git command run while checking paths only reads, so both flags are false: a non-zero exit is
  // classed Command and may_have_changed stays unset.
  if (const auto* git = std::get_if<identity::WorktreePathError::Git>(&error.value)) {
    return from_git_error(request, git->error, false, false);
  }
  return invalid_scope(request, error.display());
}

MutationSuccess MutationSuccess::of(const MutationRequest& request) {
  // Positional initialisation: the values must follow the declaration order of the fields in
  // MutationSuccess.
  return MutationSuccess{request.worktree_path, request.repository_path, request.paths, request.hunk_ids,
                         request.labels,        request.request_id,      request.kind,  request.sub_kind};
}

}  // namespace ovix::git::mutation
