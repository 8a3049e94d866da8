#include "git/mutation/hunk_mutation.hpp"

#include <string>
#include <vector>

#include "git/command/runner.hpp"
#include "git/identity/index_identity.hpp"

namespace ovix::git::mutation {

namespace {

// Nothing while the repository still holds what the plan was made on.
std::optional<MutationOutcome> verify_identity(const MutationRequest& request, const HunkPlan& plan,
                                               const GitSettings& settings, const platform::CancelToken& cancel) {
  auto current = identity::read_index_identity(request.repository_path, plan.identity_paths, settings, cancel);
  if (!current) return MutationOutcome::from_path_error(request, current.error());
  if (!(*current == plan.expected_identity)) return MutationOutcome::stale(request, kHunkIdentityChanged);
  return std::nullopt;
}

}  // namespace

GitCommand apply_command(const MutationRequest& request, bool check) {
  std::vector<std::string> args{"apply"};
  if (request.kind != MutationKind::DiscardHunks) args.emplace_back("--cached");
  // A user's apply.whitespace=error would otherwise refuse a hunk that adds trailing blanks.
  args.emplace_back("--whitespace=nowarn");
  if (request.kind != MutationKind::StageHunks) args.emplace_back("--reverse");
  if (check) args.emplace_back("--check");
  // The check only reads; the apply is the change.
  auto command =
      GitCommand::make(request.repository_path, std::move(args)).as(check ? GitAccess::Read : GitAccess::Change);
  command.stdin_bytes = request.hunk_plan ? request.hunk_plan->patch : std::make_shared<const std::string>();
  return command;
}

std::optional<MutationOutcome> run_hunk_mutation(const MutationRequest& request, const GitSettings& settings,
                                                 const platform::CancelToken& cancel,
                                                 const MutationProgress& progress) {
  if (!request.hunk_plan) return MutationOutcome::invalid_scope(request, "missing generated hunk patch");
  const HunkPlan& plan = *request.hunk_plan;
  if (auto outcome = verify_identity(request, plan, settings, cancel)) return outcome;

  progress.report(MutationStage::CheckingGeneratedPatch);
  if (auto checked = run(settings, apply_command(request, true), cancel); !checked) {
    return MutationOutcome::from_git_error(request, checked.error(), false, true);
  }
  // The check run takes time; a change made meanwhile would make the apply act on other bytes.
  if (auto outcome = verify_identity(request, plan, settings, cancel)) return outcome;

  progress.report(MutationStage::ApplyingMutation);
  if (auto applied = run(settings, apply_command(request, false), cancel); !applied) {
    return MutationOutcome::from_git_error(request, applied.error(), true, false);
  }
  return std::nullopt;
}

}  // namespace ovix::git::mutation
