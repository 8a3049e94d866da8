#pragma once

// How a mutation ends and what the mutation task reports while it runs: the stages, the success
// and failure records, and the events the application receives in order (started, stages,
// finished).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "git/command/git_process_error.hpp"
#include "git/identity/worktree_path_error.hpp"
#include "git/mutation/mutation_kind.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/repository/discovery.hpp"

namespace ovix::git::mutation {

// Sent in increasing order within one request; a kind skips the stages it does not use.
enum class MutationStage : std::uint8_t {
  VerifyingExactScope = 0,
  CheckingGeneratedPatch = 1,
  WritingCommitMessage = 2,
  ApplyingMutation = 3,
};

// The text the status row shows for a running mutation ("verifying exact scope", ...).
std::string_view mutation_stage_text(MutationStage stage);

enum class MutationFailureClass : std::uint8_t {
  InvalidScope = 0,           // the request cannot be carried out as given
  StaleIdentityCheck = 1,     // the repository is no longer in the planned state
  Rejected = 2,               // a safety rule or Git's own check refused the change
  UnsupportedCapability = 3,  // the installed Git cannot do it safely
  SafeDetached = 4,           // a branch switch stopped with HEAD detached at the target
  Command = 5,                // a Git command failed to run or exited unsuccessfully
  Cancelled = 6,
  TimedOut = 7,
  OutputLimit = 8,
  Io = 9,  // a file the change needs (the commit message) could not be created or written
};

// A failed mutation. The identifying fields are copies of the request's.
struct MutationOutcome {
  std::filesystem::path worktree;
  std::filesystem::path repository;
  std::vector<std::filesystem::path> paths;
  std::vector<std::uint64_t> hunk_ids;
  std::vector<std::string> labels;
  std::string diagnostics;  // Git's standard error of a failing exit (redacted), else empty
  std::string message;      // one line saying what failed (redacted)
  std::optional<std::int32_t> exit_code;
  std::uint64_t request_id = 0;
  MutationKind kind = MutationKind::StagePaths;
  repository::OperationKind sub_kind = repository::OperationKind::Merge;
  bool diagnostics_truncated = false;
  bool may_have_changed = false;  // a repository-changing command had started: the application refreshes
  MutationFailureClass failure_class = MutationFailureClass::InvalidScope;

  // An outcome of `request` (its paths, hunks, labels, id and kind copied). Message and
  // diagnostics are stored with every URL's credentials, query and fragment removed.
  static MutationOutcome make(const MutationRequest& request, MutationFailureClass failure_class,
                              std::optional<std::int32_t> exit_code, std::string diagnostics,
                              bool diagnostics_truncated, std::string message, bool may_have_changed);
  // The request cannot be carried out as given; nothing ran.
  static MutationOutcome invalid_scope(const MutationRequest& request, std::string message);
  // The repository is no longer as planned; nothing was changed.
  static MutationOutcome stale(const MutationRequest& request, std::string message);
  // A failed Git run: its text as the message; for a failing exit Git's standard error, its
  // truncation and the exit code, classed Rejected when `exit_is_rejection`, else Command. The
  // runner's own failures take their class (output limit, cancelled, timed out, else Command).
  static MutationOutcome from_git_error(const MutationRequest& request, const GitProcessError& error,
                                        bool may_have_changed, bool exit_is_rejection);
  // A refused path: a Git failure as from_git_error (nothing changed), anything else invalid scope.
  static MutationOutcome from_path_error(const MutationRequest& request, const identity::WorktreePathError& error);

  friend bool operator==(const MutationOutcome&, const MutationOutcome&) = default;
};

// A finished mutation; no Git output is kept, the application refreshes after every success.
struct MutationSuccess {
  std::filesystem::path worktree;
  std::filesystem::path repository;
  std::vector<std::filesystem::path> paths;
  std::vector<std::uint64_t> hunk_ids;
  std::vector<std::string> labels;
  std::uint64_t request_id = 0;
  MutationKind kind = MutationKind::StagePaths;
  repository::OperationKind sub_kind = repository::OperationKind::Merge;

  static MutationSuccess of(const MutationRequest& request);

  friend bool operator==(const MutationSuccess&, const MutationSuccess&) = default;
};

using MutationResult = std::variant<MutationSuccess, MutationOutcome>;

struct MutationTaskEvent {
  // The task took the request; sent before the executor runs.
  struct Started {
    MutationRequest request;
    friend bool operator==(const Started&, const Started&) = default;
  };
  // The executor reached a stage.
  struct Progress {
    std::filesystem::path worktree;
    std::uint64_t request_id = 0;
    MutationStage stage = MutationStage::VerifyingExactScope;
    friend bool operator==(const Progress&, const Progress&) = default;
  };
  struct Finished {
    MutationResult result;
    friend bool operator==(const Finished&, const Finished&) = default;
  };

  std::variant<Started, Progress, Finished> value;

  friend bool operator==(const MutationTaskEvent&, const MutationTaskEvent&) = default;
};

}  // namespace ovix::git::mutation
