#pragma once

// Turns a failed Git run of a synchronisation into its outcome: what failed, and how sure the
// system can be about what the run left behind. A fetch only ever changes local tracking refs,
// so its outcome is never uncertain; a pull or push stopped half-way may have changed the
// worktree or the remote.

#include "git/command/git_process_error.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"

namespace ovix::git::remote {

// Fetch output limit, cancellation and time-out have texts of their own; an unsuccessful exit
// keeps Git's trimmed standard error as the message and is sorted by its phrases (host key
// before credentials); every other runner error says the outcome was not (fetch) or could not
// be (pull, push) confirmed.
SyncOutcome classify_git_failure(const SyncRequest& request, GitProcessError error);

// Whether the kind is one of the three push kinds.
bool is_push_kind(SyncKind kind);

}  // namespace ovix::git::remote
