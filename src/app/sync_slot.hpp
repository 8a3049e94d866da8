#pragma once

// The one synchronisation the application has queued, running or last finished. A failed
// outcome stays here: force-with-lease and the interactive retry start from its request.

#include <variant>

#include "git/remote/sync_progress.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"

namespace ovix::app {

struct SyncSlot {
  struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
  };
  // Handed to the shell; the job has not reported yet.
  struct Queued {
    git::remote::SyncSummary summary;
    friend bool operator==(const Queued&, const Queued&) = default;
  };
  struct Running {
    git::remote::SyncProgress progress;  // the latest one reported
    git::remote::SyncSummary summary;
    bool cancellation_unavailable = true;  // only a fetch can be cancelled
    friend bool operator==(const Running&, const Running&) = default;
  };
  struct Succeeded {
    git::remote::SyncSuccess success;
    friend bool operator==(const Succeeded&, const Succeeded&) = default;
  };
  struct Failed {
    git::remote::SyncOutcome outcome;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  std::variant<Idle, Queued, Running, Succeeded, Failed> value;

  // Queued or Running: a finished result does not block a new request.
  bool is_busy() const { return std::holds_alternative<Queued>(value) || std::holds_alternative<Running>(value); }

  friend bool operator==(const SyncSlot&, const SyncSlot&) = default;
};

}  // namespace ovix::app
