/*
 * Tests conflicts first, then a running operation, then what each action needs alone, so a shared
 * obstacle hides the later ones.
 */
#include "model/commit_readiness.hpp"

namespace ovix::model {

namespace {

constexpr std::array<std::string_view, 4> kLabels{
    "no staged changes",
    "unresolved conflicts",
    "repository operation in progress",
    "HEAD has no commit to amend",
};
// Checks only the table's length against the last enumerator; the labels' order must follow the
// enum values by hand.
static_assert(kLabels.size() == static_cast<std::size_t>(CommitBlocker::NoCommitToAmend) + 1);

}  // namespace

std::string_view commit_blocker_label(CommitBlocker blocker) { return kLabels[static_cast<std::size_t>(blocker)]; }

CommitReadiness commit_readiness(const StagedChanges& staged,
                                 const std::optional<git::repository::OperationState>& operation,
                                 const git::repository::HeadState& head) {
  if (staged.conflicted > 0) return {CommitBlocker::UnresolvedConflicts, CommitBlocker::UnresolvedConflicts};
  if (operation) return {CommitBlocker::OperationInProgress, CommitBlocker::OperationInProgress};
  CommitReadiness out;
  // Both fields can be set: nothing staged on an unborn HEAD blocks each for its own reason.
  if (staged.changes.empty()) out.commit = CommitBlocker::NoStagedChanges;
  if (head.is_unborn()) out.amend = CommitBlocker::NoCommitToAmend;
  return out;
}

}  // namespace ovix::model
