/*
 * Starts the sync jobs and raises their cancel tokens, on top of the job queue template's
 * bookkeeping; both places that raise a token first skip a job that ignores cancelling.
 */
#include "tasks/sync_queue.hpp"

#include <variant>

namespace ovix::tasks {

std::pair<SyncJobKind::Running, std::expected<void, platform::IoError>> SyncJobKind::start(const Service& service,
                                                                                           const Sender<Event>& events,
                                                                                           Request request) {
  // Has to come before the next line, which moves the request away.
  Running running{platform::CancelToken{}, request.operation_id, ignores_cancel(request)};
  return {running, spawn_synchronization(service, events, std::move(request), running.token)};
}

SyncQueue::~SyncQueue() {
  for_each_running([](const Running& running) {
    if (!running.ignores_cancel) running.token.cancel();
  });
}

std::expected<void, platform::IoError> SyncQueue::finish(const git::remote::SyncResult& result) {
  return std::visit([&](const auto& answer) { return finish(answer.request.worktree, answer.request.operation_id); },
                    result);
}

void SyncQueue::cancel(const std::filesystem::path& worktree, std::uint64_t operation_id) {
  // The id comparison below keeps a late cancel, meant for an earlier operation, from stopping the
  // fetch that runs now.
  const Running* job = running(worktree);
  if (job && !job->ignores_cancel && job->operation_id == operation_id) job->token.cancel();
}

}  // namespace ovix::tasks
