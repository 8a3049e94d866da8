#pragma once

// One queued fetch, pull or push on its own thread: it announces the request, runs the
// synchroniser with the synchronisation settings and the token it shares with its queue entry
// (raised only for a fetch), forwards Git's progress, and answers exactly once.

#include <expected>
#include <functional>

#include "app/sync_task_event.hpp"
#include "git/command/git_settings.hpp"
#include "git/remote/sync_progress.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"
#include "platform/cancel_token.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"

namespace ovix::tasks {

using SyncProgressReporter = git::remote::ProgressReporter;

// The synchroniser the job calls: request, settings, the job's token, and the reporter of the
// progress Git prints. It answers every failure inside its result. The run's queue binds
// git::remote::run_synchronization.
using SyncService = std::function<git::remote::SyncResult(const git::remote::SyncRequest&, const git::GitSettings&,
                                                          const platform::CancelToken&, const SyncProgressReporter&)>;

// "git", 120 s, 2 MiB of standard output, 64 KiB of standard error.
git::GitSettings sync_git_settings();

// Only a fetch can be stopped: a pull or push stopped half-way leaves the worktree or the remote
// in a state nobody can tell.
bool ignores_cancel(const git::remote::SyncRequest& request);

// The job body: Started, Progress for each report, then one Finished. A synchroniser that throws
// still answers, with a failed outcome "background job failed: {}" (its text redacted like every
// synchronisation message). Sends that find the receiver gone are dropped.
void run_synchronization(const SyncService& service, const Sender<app::SyncTaskEvent>& events,
                         const git::remote::SyncRequest& request, const platform::CancelToken& cancel);

// Starts `run_synchronization` on a job thread that owns the request, its own sender and its
// reference to `cancel`.
std::expected<void, platform::IoError> spawn_synchronization(SyncService service, Sender<app::SyncTaskEvent> events,
                                                             git::remote::SyncRequest request,
                                                             platform::CancelToken cancel);

}  // namespace ovix::tasks
