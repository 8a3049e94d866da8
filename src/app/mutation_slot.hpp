#pragma once

// The one mutation the application has queued, running or last finished. A new request is
// accepted only while neither this slot nor the synchronisation slot is busy.

#include <variant>

#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"

namespace ovix::app {

struct MutationSlot {
  struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
  };
  // The run effect left; the task has not reported its start.
  struct Queued {
    git::mutation::MutationSummary summary;
    friend bool operator==(const Queued&, const Queued&) = default;
  };
  // The task started the request; the stage is the last one it reported.
  struct Running {
    git::mutation::MutationSummary summary;
    git::mutation::MutationStage stage = git::mutation::MutationStage::VerifyingExactScope;
    friend bool operator==(const Running&, const Running&) = default;
  };
  // Shown until dismissed.
  struct Succeeded {
    git::mutation::MutationSuccess success;
    friend bool operator==(const Succeeded&, const Succeeded&) = default;
  };
  // The failure dialog shows it until dismissed.
  struct Failed {
    git::mutation::MutationOutcome outcome;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  std::variant<Idle, Queued, Running, Succeeded, Failed> value;

  // Queued or Running: a finished result does not block a new request.
  bool is_busy() const { return std::holds_alternative<Queued>(value) || std::holds_alternative<Running>(value); }

  friend bool operator==(const MutationSlot&, const MutationSlot&) = default;
};

}  // namespace ovix::app
