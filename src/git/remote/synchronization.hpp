#pragma once

// Runs one planned fetch, pull or push on the synchronisation job's thread and turns whatever
// happens into a success or one outcome. Nothing talks to a remote before HEAD is found where the
// request was planned.

#include "git/command/git_settings.hpp"
#include "git/remote/sync_progress.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::remote {

// Reports Starting; checks HEAD; runs the request's command line (a fetch with its progress
// parsed and reported, a push accepting exit 1 so that its porcelain decides); reports Finalizing
// only on success. Every failure is inside the result; Git's output of a successful fetch or pull
// is not kept.
SyncResult run_synchronization(const SyncRequest& request, const GitSettings& settings,
                               const platform::CancelToken& cancel, const ProgressReporter& reporter);

}  // namespace ovix::git::remote
