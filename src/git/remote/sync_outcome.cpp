/*
 * Copies the request, failure kind, exit code and flags into one record and redacts both texts on
 * the way. The diagnostics are decoded first, so that redaction works on the same text that is
 * kept; the message is redacted directly, without a decoding step.
 */
#include "git/remote/sync_outcome.hpp"

#include "git/remote/redaction.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::remote {

SyncOutcome synchronization_outcome(const SyncRequest& request, GitFailureKind kind,
                                    std::optional<std::int32_t> exit_code, std::string_view diagnostics,
                                    std::string_view message, OutcomeFlags flags) {
  return SyncOutcome{.request = request,
                     .diagnostics = redact_credentials(platform::lossy_utf8(diagnostics)),
                     .message = redact_credentials(message),
                     .failure_kind = std::move(kind),
                     .exit_code = exit_code,
                     .diagnostics_truncated = flags.diagnostics_truncated,
                     .local_state_may_have_changed = flags.local_state_may_have_changed,
                     .outcome_uncertain = flags.outcome_uncertain};
}

}  // namespace ovix::git::remote
