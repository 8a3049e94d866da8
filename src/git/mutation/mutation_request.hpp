#pragma once

// One planned repository change (outside synchronisation), built on the user-interface thread and
// carried unchanged to the mutation task, with every identity it was planned against so that the
// executor can re-check them before it changes anything. The builders fill these records.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "git/identity/index_identity.hpp"
#include "git/mutation/mutation_kind.hpp"
#include "git/refs.hpp"
#include "git/repository/discovery.hpp"
#include "git/stash/stash_entry.hpp"
#include "git/status/staged_change.hpp"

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
  std::string message;  // as submitted; Git cleans it up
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

struct MutationRequest {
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

}  // namespace ovix::git::mutation
