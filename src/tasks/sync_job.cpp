/*
 * Runs one synchronisation and reports it as events: Started, then any progress, then Finished
 * with the result. The same body can run in place or on a job thread, and a thrown exception is
 * turned into a result so that Finished is still sent.
 */
#include "tasks/sync_job.hpp"

#include <chrono>
#include <string>
#include <utility>

#include "git/remote/sync_outcome.hpp"
#include "tasks/job_thread.hpp"

namespace ovix::tasks {

using app::SyncTaskEvent;
using git::remote::SyncRequest;

git::GitSettings sync_git_settings() {
  return git::GitSettings{.program = "git",
                          .timeout = std::chrono::seconds(120),
                          .stdout_limit = 2 * 1024 * 1024,
                          .stderr_limit = 64 * 1024};
}

// Goes out with the Started event as information; the token is handed to the service whatever the
// kind.
bool ignores_cancel(const SyncRequest& request) { return request.kind != git::remote::SyncKind::Fetch; }

void run_synchronization(const SyncService& service, const Sender<SyncTaskEvent>& events, const SyncRequest& request,
                         const platform::CancelToken& cancel) {
  events.send(SyncTaskEvent{SyncTaskEvent::Started{request, ignores_cancel(request)}});
  const git::GitSettings settings = sync_git_settings();
  // Progress names the path the application was opened on, which it compares with its own.
  const SyncProgressReporter report = [&](const git::remote::SyncProgress& progress) {
    events.send(SyncTaskEvent{SyncTaskEvent::Progress{progress, request.repository, request.operation_id}});
  };
  git::remote::SyncResult result;
  // Nothing may escape past this point without a Finished event, since the repository's queue
  // starts its next waiting job only on that event.
  try {
    result = service(request, settings, cancel, report);
  } catch (...) {
    // What Git did before the synchroniser threw is unknown: the application refreshes to find out.
    result = git::remote::synchronization_outcome(
        request, git::GitFailureKind{git::GitFailureKind::Command{}}, std::nullopt, {},
        "background job failed: " + current_exception_text(), {.local_state_may_have_changed = true});
  }
  events.send(SyncTaskEvent{SyncTaskEvent::Finished{std::move(result)}});
}

std::expected<void, platform::IoError> spawn_synchronization(SyncService service, Sender<SyncTaskEvent> events,
                                                             SyncRequest request, platform::CancelToken cancel) {
  // Everything is moved into the closure, so the thread owns what it uses after this call returns.
  return start_job_thread([service = std::move(service), events = std::move(events), request = std::move(request),
                           cancel = std::move(cancel)] { run_synchronization(service, events, request, cancel); });
}

}  // namespace ovix::tasks
