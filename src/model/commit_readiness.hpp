#pragma once

// Whether a commit or an amend is possible now, and if not, why.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "git/repository/discovery.hpp"
#include "model/staged_change.hpp"

namespace ovix::model {

enum class CommitBlocker : std::uint8_t {
  NoStagedChanges = 0,
  UnresolvedConflicts = 1,
  OperationInProgress = 2,
  NoCommitToAmend = 3,
};

// Shown after "Commit unavailable: " or "Amend unavailable: ".
std::string_view commit_blocker_label(CommitBlocker blocker);

struct CommitReadiness {
  std::optional<CommitBlocker> commit;  // absent: a commit is possible
  std::optional<CommitBlocker> amend;   // absent: an amend is possible

  friend bool operator==(const CommitReadiness&, const CommitReadiness&) = default;
};

// Conflicts block both; else an operation in progress blocks both; else a commit needs a staged
// change and an amend needs a commit at HEAD (not staged changes).
CommitReadiness commit_readiness(const StagedChanges& staged,
                                 const std::optional<git::repository::OperationState>& operation,
                                 const git::repository::HeadState& head);

}  // namespace ovix::model
