/*
 * Sorts a failed Git run by the alternative held in its error and turns it into an outcome whose
 * flags say how much the run may have changed. Three ways of stopping early are answered first,
 * for a fetch alone; an unsuccessful exit then goes to phrase matching over its standard error,
 * and whatever is left gets one generic text. The refusal of a held-back transport is tested ahead
 * of the phrases, because that exit is reported without the local-change flag. Nothing is kept
 * between calls.
 */
#include "git/remote/failure_classification.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "git/remote/sync_outcome.hpp"
#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::remote {

namespace {

using Kind = GitFailureKind;

// Matched against the ASCII-lower-cased standard error, host-key phrases first: a host-key
// problem often also reads like a refused login, and only the host key has its own remedy.
constexpr std::array<std::string_view, 4> kHostKeyPhrases = {
    "host key verification failed",
    "the authenticity of host ",
    "are you sure you want to continue connecting",
    "remote host identification has changed",
};
// Entries must stay in lower case: the searched text has been lower-cased and the comparison is
// byte by byte. The last one is a bare word, so a diagnostic that contains it anywhere is sorted
// here once the host-key phrases have failed to match.
constexpr std::array<std::string_view, 6> kCredentialPhrases = {
    "terminal prompts disabled", "could not read username",       "could not read password",
    "authentication failed",     "permission denied (publickey)", "credentials",
};

// How Git refuses a transport its protocol policy does not allow.
constexpr std::string_view kExtRefused = "transport 'ext' not allowed";

bool contains_any(std::string_view text, std::span<const std::string_view> phrases) {
  return std::ranges::any_of(phrases, [&](std::string_view phrase) { return text.contains(phrase); });
}

// Uses the standard error in three forms: the raw bytes go on as diagnostics, a decoded and
// trimmed view becomes the message, and a lower-cased copy is only searched.
SyncOutcome unsuccessful_exit(const SyncRequest& request, const GitProcessError::Exited& exited) {
  if (auto refused = held_back_transport_refusal(request, exited.stderr_bytes)) {
    // Git stopped before it reached the remote: nothing changed anywhere.
    return synchronization_outcome(request, Kind{Kind::Command{}}, exited.code, exited.stderr_bytes, *refused,
                                   {.diagnostics_truncated = exited.stderr_truncated});
  }
  const std::string decoded = platform::lossy_utf8(exited.stderr_bytes);
  const std::string_view trimmed = trim_unicode_whitespace(decoded);
  // The fallback also covers output made up of white space alone, so the message is not blank.
  const std::string_view message = trimmed.empty() ? "Git synchronization failed without diagnostic text" : trimmed;
  const std::string lowered = ascii_lowercase(decoded);
  const bool push = is_push_kind(request.kind);
  // This kind stands when no phrase matches. A phrase replaces the kind but not the flags: a push
  // that ends with "Authentication failed" becomes CredentialsRequired and is still marked
  // uncertain, because that flag follows the request and not the kind.
  Kind kind = push ? Kind{Kind::UncertainOutcome{}} : Kind{Kind::Command{}};
  if (contains_any(lowered, kHostKeyPhrases)) {
    kind = Kind{Kind::SshHostVerificationRequired{}};
  } else if (contains_any(lowered, kCredentialPhrases)) {
    kind = Kind{Kind::CredentialsRequired{}};
  }
  return synchronization_outcome(request, std::move(kind), exited.code, exited.stderr_bytes, message,
                                 {.diagnostics_truncated = exited.stderr_truncated,
                                  .local_state_may_have_changed = true,
                                  .outcome_uncertain = push});
}

}  // namespace

std::optional<std::string> held_back_transport_refusal(const SyncRequest& request, std::string_view diagnostics) {
  // Both conditions are needed. Without held-back settings the same refusal has another cause, and
  // the advice to trust the repository would not fit it.
  if (!request.ext_held_back || !ascii_lowercase(diagnostics).contains(kExtRefused)) return std::nullopt;
  const std::string_view what = request.kind == SyncKind::Fetch  ? "Fetch"
                                : request.kind == SyncKind::Pull ? "Pull"
                                                                 : "Push";
  return fmt::format(
      "{} refused: the remote uses the ext transport, which runs a program the repository names; trust the "
      "repository (t) to allow it.",
      what);
}

bool is_push_kind(SyncKind kind) {
  return kind == SyncKind::Push || kind == SyncKind::PushSetUpstream || kind == SyncKind::ForceWithLease;
}

SyncOutcome classify_git_failure(const SyncRequest& request, GitProcessError error) {
  const bool fetch = request.kind == SyncKind::Fetch;
  // A fetch stopped early has not touched the worktree; it may have moved some tracking refs.
  constexpr OutcomeFlags kFetchStopped{.local_state_may_have_changed = true};
  // For a pull or push the same three errors fall through to the last return, where they become
  // UncertainOutcome instead of a kind of their own.
  if (fetch) {
    if (const auto* limit = std::get_if<GitProcessError::OutputLimit>(&error.value)) {
      return synchronization_outcome(
          request, Kind{Kind::OutputLimit{}}, std::nullopt, {},
          fmt::format("fetch {} exceeded the {} byte limit", command::stream_name(limit->stream), limit->limit),
          kFetchStopped);
    }
    if (std::holds_alternative<GitProcessError::Cancelled>(error.value)) {
      return synchronization_outcome(request, Kind{Kind::Cancelled{}}, std::nullopt, {},
                                     "fetch was cancelled; no success was recorded", kFetchStopped);
    }
    if (const auto* timed_out = std::get_if<GitProcessError::TimedOut>(&error.value)) {
      return synchronization_outcome(request, Kind{Kind::TimedOut{}}, std::nullopt, {},
                                     fmt::format("fetch timed out after {}; no success was recorded",
                                                 command::format_duration(timed_out->timeout)),
                                     kFetchStopped);
    }
  }
  if (const auto* exited = std::get_if<GitProcessError::Exited>(&error.value))
    return unsuccessful_exit(request, *exited);

  // A fetch's own output limit, cancellation and time-out were answered above.
  Kind kind = fetch ? Kind{Kind::Command{}} : Kind{Kind::UncertainOutcome{}};
  // Local state is flagged for every error that gets this far, without looking at which one it is.
  // A cancelled push, for example, ends with "could not be confirmed" and the uncertain flag set.
  return synchronization_outcome(
      request, std::move(kind), std::nullopt, {},
      fmt::format("{}; the operation outcome{} confirmed", error.display(), fetch ? " was not" : " could not be"),
      {.local_state_may_have_changed = true, .outcome_uncertain = !fetch});
}

}  // namespace ovix::git::remote
