#include "tasks/sync_job.hpp"

#include <chrono>
#include <string>
#include <utility>

#include "tasks/job_thread.hpp"

namespace ovix::tasks {

namespace {

using app::SyncTaskEvent;
using git::remote::SyncOutcome;
using git::remote::SyncRequest;

SyncOutcome failed(const SyncRequest& request, std::string message, bool may_have_changed) {
  return SyncOutcome{.request = request,
                     .diagnostics = {},
                     .message = std::move(message),
                     .failure_kind = git::GitFailureKind{git::GitFailureKind::Command{}},
                     .exit_code = std::nullopt,
                     .diagnostics_truncated = false,
                     .local_state_may_have_changed = may_have_changed,
                     .outcome_uncertain = false};
}

}  // namespace

git::GitSettings sync_git_settings() {
  return git::GitSettings{.program = "git",
                          .timeout = std::chrono::seconds(120),
                          .stdout_limit = 2 * 1024 * 1024,
                          .stderr_limit = 64 * 1024};
}

bool ignores_cancel(const SyncRequest& request) { return request.kind != git::remote::SyncKind::Fetch; }

void run_synchronization(const SyncService& service, const Sender<SyncTaskEvent>& events, const SyncRequest& request,
                         const platform::CancelToken& cancel) {
  events.send(SyncTaskEvent{SyncTaskEvent::Started{request, ignores_cancel(request)}});
  const git::GitSettings settings = sync_git_settings();
  // Progress names the path the application was opened on, which it compares with its own.
  const SyncProgressReporter report = [&](git::remote::SyncProgress progress) {
    events.send(SyncTaskEvent{SyncTaskEvent::Progress{std::move(progress), request.repository, request.operation_id}});
  };
  git::remote::SyncResult result;
  try {
    result = service(request, settings, cancel, report);
  } catch (...) {
    // What Git did before the synchroniser threw is unknown: the application refreshes to find out.
    result = failed(request, "background job failed: " + current_exception_text(), true);
  }
  events.send(SyncTaskEvent{SyncTaskEvent::Finished{std::move(result)}});
}

std::expected<void, platform::IoError> spawn_synchronization(SyncService service, Sender<SyncTaskEvent> events,
                                                             SyncRequest request, platform::CancelToken cancel) {
  return start_job_thread([service = std::move(service), events = std::move(events), request = std::move(request),
                           cancel = std::move(cancel)] { run_synchronization(service, events, request, cancel); });
}

git::remote::SyncResult unbuilt_sync_service(const SyncRequest& request, const git::GitSettings&,
                                             const platform::CancelToken&, const SyncProgressReporter&) {
  return failed(request, "fetch, pull and push are not built yet", false);
}

}  // namespace ovix::tasks
