#pragma once

// Turns a failed Git run of a synchronisation into its outcome: what failed, and how sure the
// system can be about what the run left behind. A fetch only ever changes local tracking refs,
// so its outcome is never uncertain; a pull or push stopped half-way may have changed the
// worktree or the remote.

#include <optional>
#include <string>
#include <string_view>

#include "git/command/git_process_error.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"

namespace ovix::git::remote {

// Fetch output limit, cancellation and time-out have texts of their own; an unsuccessful exit
// keeps Git's trimmed standard error as the message and is sorted by its phrases (host key
// before credentials); every other runner error says the outcome was not (fetch) or could not
// be (pull, push) confirmed.
SyncOutcome classify_git_failure(const SyncRequest& request, GitProcessError error);

// The message of a synchronisation that Git refused because the `ext` transport is held back while
// the repository is untrusted (the request carries settings that hold it back, and Git's standard
// error says the transport is not allowed): "Fetch refused: the remote uses the ext transport,
// which runs a program the repository names; trust the repository (t) to allow it." ("Pull" and
// "Push" for the other kinds). Nothing otherwise.
std::optional<std::string> held_back_transport_refusal(const SyncRequest& request, std::string_view diagnostics);

// Whether the kind is one of the three push kinds.
bool is_push_kind(SyncKind kind);

}  // namespace ovix::git::remote
