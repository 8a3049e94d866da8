/*
 * Dispatches a planned change to the executor of its kind and turns the answer into a result.
 * Executors share one convention: an empty optional means success and a filled one is the failure.
 * run_mutation reports the first stage, calls execute, and builds the success record only when no
 * outcome came back. Kinds that need extra data pass through with_payload, which checks the
 * payload type before the executor sees it.
 */
#include "git/mutation/run_mutation.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "git/mutation/branch_mutation.hpp"
#include "git/mutation/commit_mutation.hpp"
#include "git/mutation/hunk_mutation.hpp"
#include "git/mutation/operation_mutation.hpp"
#include "git/mutation/path_mutation.hpp"
#include "git/mutation/stash_mutation.hpp"

namespace ovix::git::mutation {

namespace {

using Executed = std::optional<MutationOutcome>;

// The builders always attach the kind's payload; only a malformed request lacks it.
template <typename Payload>
Executed with_payload(const MutationRequest& request, const char* missing, auto&& execute) {
  // get_if gives null when the variant holds another type, so a request whose kind and payload
  // disagree ends as invalid scope instead of throwing.
  const auto* payload = std::get_if<Payload>(&request.payload);
  if (!payload) return MutationOutcome::invalid_scope(request, missing);
  // The lambdas capture by reference, which holds because they run here, before with_payload
  // returns.
  return execute(*payload);
}

Executed execute(const MutationRequest& request, const GitSettings& settings, const platform::CancelToken& cancel,
                 const MutationProgress& progress) {
  // There is no default branch, so a compiler that warns about unhandled enumerators can point out
  // a kind added without an executor.
  switch (request.kind) {
    case MutationKind::StagePaths:
    case MutationKind::UnstagePaths:
    case MutationKind::DiscardTrackedChanges:
    case MutationKind::DeleteUntrackedPaths:
      // The dereference relies on path_command_builder returning a builder for exactly these four
      // kinds; a kind added to this group needs a builder there too.
      return run_path_mutation(request, settings, cancel, progress, *path_command_builder(request.kind));
    case MutationKind::StageHunks:
    case MutationKind::UnstageHunks:
    case MutationKind::DiscardHunks:
      return run_hunk_mutation(request, settings, cancel, progress);
    case MutationKind::Commit:
    case MutationKind::Amend:
      // Commit and amend share one payload type, and the request is passed along so the executor
      // can still tell them apart. The operation, branch and stash groups follow the same pattern.
      return with_payload<CommitPayload>(request, "missing commit message payload", [&](const CommitPayload& payload) {
        return run_commit_mutation(request, payload, settings, cancel, progress);
      });
    case MutationKind::ContinueOperation:
    case MutationKind::AbortOperation:
    case MutationKind::SkipOperation:
      return with_payload<OperationPayload>(
          request, "missing repository action payload", [&](const OperationPayload& payload) {
            return run_operation_mutation(request, payload, settings, cancel, progress);
          });
    case MutationKind::CreateBranch:
    case MutationKind::SwitchBranch:
    case MutationKind::DeleteBranch:
      return with_payload<BranchPayload>(request, "missing branch action payload", [&](const BranchPayload& payload) {
        return run_branch_mutation(request, payload, settings, cancel, progress);
      });
    case MutationKind::CreateStash:
    case MutationKind::ApplyStash:
    case MutationKind::ApplyStashRetained:
      return with_payload<StashPayload>(request, "missing stash action payload", [&](const StashPayload& payload) {
        return run_stash_mutation(request, payload, settings, cancel, progress);
      });
  }
  // Only a value cast from outside the enumeration gets here.
  return MutationOutcome::invalid_scope(request, "unknown mutation kind");
}

}  // namespace

// The limits are in bytes: 16 * 1024 * 1024 is 16777216 for standard output and 16 * 1024 is 16384
// for standard error. The time limit applies to each command, so a request with several batches
// may take longer than 30 seconds.
GitSettings mutation_settings() { return GitSettings{"git", std::chrono::seconds(30), 16 * 1024 * 1024, 16 * 1024}; }

MutationResult run_mutation(const MutationRequest& request, const GitSettings& settings,
                            const platform::CancelToken& cancel, const MutationProgress& progress) {
  // Reported before dispatch, so even a request refused for a missing payload has shown this
  // stage; it is the lowest stage, which keeps the later reports increasing.
  progress.report(MutationStage::VerifyingExactScope);
  // The outcome is moved out, sparing a copy of its paths and texts.
  if (auto outcome = execute(request, settings, cancel, progress)) return std::move(*outcome);
  return MutationSuccess::of(request);
}

}  // namespace ovix::git::mutation
