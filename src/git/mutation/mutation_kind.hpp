#pragma once

// What a planned repository change does. The values are fixed: the executor dispatches on them,
// and the three operation kinds are ContinueOperation plus the OperationAction's value.

#include <cstdint>

namespace ovix::git::mutation {

enum class MutationKind : std::uint8_t {
  StagePaths = 0,
  UnstagePaths = 1,
  StageHunks = 2,
  UnstageHunks = 3,
  DiscardHunks = 4,
  DiscardTrackedChanges = 5,
  DeleteUntrackedPaths = 6,
  Commit = 7,
  Amend = 8,
  ContinueOperation = 9,
  AbortOperation = 10,
  SkipOperation = 11,
  CreateBranch = 12,
  SwitchBranch = 13,
  DeleteBranch = 14,
  CreateStash = 15,
  ApplyStash = 16,
  ApplyStashRetained = 17,
};

inline constexpr std::uint8_t kMutationKindCount = 18;

// Discarding and deleting paths destroy worktree bytes, so such a request carries the identity of
// its paths taken when its confirmation was built, and is refused when they changed since.
constexpr bool confirms_path_identity(MutationKind kind) {
  return kind == MutationKind::DiscardTrackedChanges || kind == MutationKind::DeleteUntrackedPaths;
}

// Whether a change of `kind` touches only the index and the working tree: it cannot move HEAD or
// any other ref, change the configuration, or move the repository.
constexpr bool changes_paths_only(MutationKind kind) {
  using enum MutationKind;
  return kind == StagePaths || kind == UnstagePaths || kind == StageHunks || kind == UnstageHunks ||
         kind == DiscardHunks || kind == DiscardTrackedChanges || kind == DeleteUntrackedPaths;
}

// Whether a change of `kind` can put entries of HEAD in the index: unstaging restores them, and
// may bring back a submodule the index had not held. The other changes of paths take what they
// put in the index from the working tree, or take it out.
constexpr bool restores_from_head(MutationKind kind) {
  return kind == MutationKind::UnstagePaths || kind == MutationKind::UnstageHunks;
}

}  // namespace ovix::git::mutation
