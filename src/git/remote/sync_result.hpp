#pragma once

// How a synchronisation ended. Messages and diagnostics are redacted before they are stored, so
// no credential is ever kept or shown.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "git/failure_kind.hpp"
#include "git/remote/push_report.hpp"
#include "git/remote/sync_request.hpp"

namespace ovix::git::remote {

struct SyncSuccess {
  SyncRequest request;
  std::optional<PushReport> push_report;  // push kinds only

  friend bool operator==(const SyncSuccess&, const SyncSuccess&) = default;
};

struct SyncOutcome {
  // The request as planned: force-with-lease and the interactive retry start from it.
  SyncRequest request;
  std::string diagnostics;  // Git's standard error, lossily decoded and redacted; empty when not kept
  std::string message;      // one line, redacted
  GitFailureKind failure_kind;
  std::optional<std::int32_t> exit_code;
  bool diagnostics_truncated = false;
  bool local_state_may_have_changed = false;
  bool outcome_uncertain = false;  // whether the worktree or the remote changed cannot be known

  friend bool operator==(const SyncOutcome&, const SyncOutcome&) = default;
};

using SyncResult = std::variant<SyncSuccess, SyncOutcome>;

}  // namespace ovix::git::remote
