#pragma once

// One planned repository change (outside synchronisation), built on the user-interface thread and
// carried unchanged to the mutation task, with every identity it was planned against so that the
// executor can re-check them before it changes anything. The builders fill these records.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "git/command/git_settings.hpp"
#include "git/identity/index_identity.hpp"
#include "git/mutation/mutation_kind.hpp"
#include "git/mutation/mutation_request_error.hpp"
#include "git/refs.hpp"
#include "git/repository/discovery.hpp"
#include "git/stash/stash_entry.hpp"
#include "git/status/staged_change.hpp"

namespace ovix::git::diff {
struct ExactDiff;
}  // namespace ovix::git::diff

namespace ovix::git::mutation {

// The exact hunks of a hunk request: the identity they were chosen from, the paths that identity
// is read over again, and the patch Git applies. The patch is built once and both Git runs of the
// executor feed the same bytes.
struct HunkPlan {
  identity::IndexIdentity expected_identity;
  std::vector<std::filesystem::path> identity_paths;  // normalised
  std::shared_ptr<const std::string> patch;

  // Patches compare by their bytes, not by which copy holds them.
  friend bool operator==(const HunkPlan& a, const HunkPlan& b);
};

struct CommitPayload {
  std::filesystem::path git_dir;
  std::string message;                       // as submitted; Git cleans it up
  std::vector<status::StagedChange> staged;  // as captured when the composer opened
  std::uint64_t conflict_count = 0;          // unmerged entries in the same capture

  friend bool operator==(const CommitPayload&, const CommitPayload&) = default;
};

struct OperationPayload {
  std::filesystem::path git_dir;
  repository::OperationState planned;  // the operation and its actions when the request was planned
  repository::OperationAction action = repository::OperationAction::Continue;

  friend bool operator==(const OperationPayload&, const OperationPayload&) = default;
};

struct BranchPayload {
  struct Create {
    std::string name;   // exactly as typed
    std::string start;  // HEAD's object id
    friend bool operator==(const Create&, const Create&) = default;
  };
  struct Switch {
    BranchRef branch;
    friend bool operator==(const Switch&, const Switch&) = default;
  };
  struct Delete {
    BranchRef branch;
    friend bool operator==(const Delete&, const Delete&) = default;
  };

  std::variant<Create, Switch, Delete> value;

  friend bool operator==(const BranchPayload&, const BranchPayload&) = default;
};

struct StashPayload {
  struct Create {
    std::string message;  // exactly as typed, possibly blank
    friend bool operator==(const Create&, const Create&) = default;
  };
  struct Apply {
    stash::StashEntry stash;
    friend bool operator==(const Apply&, const Apply&) = default;
  };
  struct ApplyRetained {
    stash::StashEntry stash;
    friend bool operator==(const ApplyRetained&, const ApplyRetained&) = default;
  };

  std::variant<Create, Apply, ApplyRetained> value;

  friend bool operator==(const StashPayload&, const StashPayload&) = default;
};

// At most one payload, the one the kind needs: commit and amend carry a CommitPayload, the
// operation kinds an OperationPayload, the branch kinds a BranchPayload, the stash kinds a
// StashPayload; path and hunk kinds none.
using MutationPayload = std::variant<std::monostate, CommitPayload, OperationPayload, BranchPayload, StashPayload>;

struct CommitDraft;

struct MutationRequest {
  using Built = std::expected<MutationRequest, MutationRequestError>;

  // The builders. Each checks in a fixed order and stops at the first refusal; they run no Git
  // and read nothing but their arguments. Worktree path, repository path and expected HEAD come
  // from the loaded repository context.

  // Stage, unstage, discard or delete paths. Refuses a hunk kind (those need their patch), then
  // any other kind that is not a path kind, then the first unsafe path; the paths come back
  // sorted in path order without repeats.
  static Built path_mutation(std::uint64_t request_id, std::filesystem::path worktree_path,
                             std::filesystem::path repository_path, repository::HeadState expected_head,
                             MutationKind kind, repository::OperationKind sub_kind,
                             std::vector<std::filesystem::path> paths);
  // Stage (a worktree diff) or unstage (an index diff) exact hunks of `diff`, picked by id; any
  // other target is refused. The patch is each touched file's header and its picked hunks as Git
  // printed them, in the diff's order whatever the order of `hunk_ids`.
  static Built stage_or_unstage_hunks(std::filesystem::path worktree_path, std::filesystem::path repository_path,
                                      repository::HeadState expected_head, const diff::ExactDiff& diff,
                                      std::span<const std::uint64_t> hunk_ids, std::uint64_t request_id);
  // Discard exact hunks of a worktree diff; every file they touch must be among `eligible_paths`
  // (tracked, not conflicted, changed in the worktree).
  static Built discard_hunks(std::filesystem::path worktree_path, std::filesystem::path repository_path,
                             repository::HeadState expected_head, const diff::ExactDiff& diff,
                             std::span<const std::uint64_t> hunk_ids, std::uint64_t request_id,
                             std::span<const std::filesystem::path> eligible_paths);
  // The work both share, for a hunk kind chosen by the caller: whitespace-filtered diff, then no
  // identity, then no ids, then per picked file actionable hunks; the touched paths and the diff
  // request's paths (the identity paths) normalised.
  static Built from_hunks(std::filesystem::path worktree_path, std::filesystem::path repository_path,
                          repository::HeadState expected_head, const diff::ExactDiff& diff,
                          std::span<const std::uint64_t> hunk_ids, std::uint64_t request_id, MutationKind kind);
  // Commit, or amend with the draft's amend flag. The message must keep a line after Git's cleanup
  // (approximated: a line that is not blank and does not start with '#' once leading white space
  // is trimmed; the comment character setting is not read). A commit then needs staged changes and
  // no conflicts; an amend needs no conflicts and a commit to amend, and may stage nothing.
  static Built commit(CommitDraft draft);
  // Continue, abort or skip the operation in progress; the action must be one the state allows.
  static Built repository_operation(std::uint64_t request_id, std::filesystem::path worktree_path,
                                    std::filesystem::path repository_path, std::filesystem::path git_dir,
                                    repository::HeadState expected_head, repository::OperationState state,
                                    repository::OperationAction action);
  // A branch at HEAD's commit. The name is checked (blank after trimming Unicode white space, or
  // holding a NUL) before an unborn HEAD is refused, and is kept exactly as typed.
  static Built create_branch(std::uint64_t request_id, std::filesystem::path worktree_path,
                             std::filesystem::path repository_path, repository::HeadState expected_head,
                             std::string name);
  static MutationRequest switch_branch(std::uint64_t request_id, std::filesystem::path worktree_path,
                                       std::filesystem::path repository_path, repository::HeadState expected_head,
                                       BranchRef branch);
  static MutationRequest delete_branch(std::uint64_t request_id, std::filesystem::path worktree_path,
                                       std::filesystem::path repository_path, repository::HeadState expected_head,
                                       BranchRef branch);
  // Never refuses; a blank message is labelled "working tree and index".
  static MutationRequest create_stash(std::uint64_t request_id, std::filesystem::path worktree_path,
                                      std::filesystem::path repository_path, repository::HeadState expected_head,
                                      std::string message);
  // ApplyStash or ApplyStashRetained; labelled "<selector> <first seven characters of the id>".
  static Built apply_stash(std::uint64_t request_id, std::filesystem::path worktree_path,
                           std::filesystem::path repository_path, repository::HeadState expected_head,
                           MutationKind kind, repository::OperationKind sub_kind, stash::StashEntry stash);
  // The constructor the branch and stash builders share: no paths, hunks or hunk plan.
  static MutationRequest make(std::uint64_t request_id, std::filesystem::path worktree_path,
                              std::filesystem::path repository_path, repository::HeadState expected_head,
                              MutationKind kind, repository::OperationKind sub_kind, std::vector<std::string> labels,
                              std::variant<BranchPayload, StashPayload> payload);

  // The repository path of the context the request was planned in; results are accepted only
  // while the application still shows it.
  std::filesystem::path worktree_path;
  // Where Git runs: the worktree root, or the repository path without a worktree. The mutation
  // queue is keyed by it.
  std::filesystem::path repository_path;
  std::vector<std::filesystem::path> paths;  // sorted, no repeats; empty for branch, stash, operation
  std::vector<std::uint64_t> hunk_ids;       // sorted, no repeats; hunk kinds only
  std::vector<std::string> labels;           // names of the branch or stash; those kinds only
  std::optional<HunkPlan> hunk_plan;         // hunk kinds only
  // Discarding and deleting paths: the paths' identity when the confirmation was built
  // (read_path_identity), attached after planning since the builders read nothing.
  std::optional<identity::IndexIdentity> path_identity;
  repository::HeadState expected_head;
  std::uint64_t request_id = 0;
  MutationPayload payload;
  MutationKind kind = MutationKind::StagePaths;
  repository::OperationKind sub_kind = repository::OperationKind::Merge;  // operation kinds only

  friend bool operator==(const MutationRequest&, const MutationRequest&) = default;
};

// What the commit composer hands to the commit builder.
struct CommitDraft {
  std::filesystem::path worktree_path;
  std::filesystem::path repository_path;
  std::filesystem::path git_dir;
  std::vector<status::StagedChange> staged;
  std::uint64_t conflict_count = 0;
  std::string message;
  repository::HeadState expected_head;
  std::uint64_t request_id = 0;
  bool amend = false;

  friend bool operator==(const CommitDraft&, const CommitDraft&) = default;
};

// The part of a request the mutation slot keeps once the request has left for the task.
struct MutationSummary {
  std::filesystem::path worktree_path;
  std::vector<std::filesystem::path> paths;
  std::vector<std::uint64_t> hunk_ids;
  std::vector<std::string> labels;
  std::uint64_t request_id = 0;
  MutationKind kind = MutationKind::StagePaths;
  repository::OperationKind sub_kind = repository::OperationKind::Merge;

  friend bool operator==(const MutationSummary&, const MutationSummary&) = default;
};

MutationSummary mutation_request_summary(const MutationRequest& request);

}  // namespace ovix::git::mutation
