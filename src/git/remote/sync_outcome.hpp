#pragma once

// The one constructor of every synchronisation failure record: whatever path fails, the message
// and Git's words pass through credential redaction before anything keeps them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "git/failure_kind.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"

namespace ovix::git::remote {

struct OutcomeFlags {
  bool diagnostics_truncated = false;
  bool local_state_may_have_changed = false;
  bool outcome_uncertain = false;
};

// A copy of `request`; `diagnostics` (raw standard-error bytes) decoded lossily and redacted;
// `message` redacted; kind, exit code and flags as given.
SyncOutcome synchronization_outcome(const SyncRequest& request, GitFailureKind kind,
                                    std::optional<std::int32_t> exit_code, std::string_view diagnostics,
                                    std::string_view message, OutcomeFlags flags);

}  // namespace ovix::git::remote
