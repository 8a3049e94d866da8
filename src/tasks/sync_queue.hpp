#pragma once

// The queue of fetches, pulls and pushes: one per worktree at a time, in the order asked. Only the
// running fetch can be stopped.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <utility>

#include "app/sync_task_event.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"
#include "platform/cancel_token.hpp"
#include "platform/io_error.hpp"
#include "tasks/repository_job_queue.hpp"
#include "tasks/sync_job.hpp"

namespace ovix::tasks {

struct SyncJobKind {
  using Request = git::remote::SyncRequest;
  using Event = app::SyncTaskEvent;
  using Service = SyncService;
  struct Running {
    platform::CancelToken token;  // the queue's reference; the job holds the other
    std::uint64_t operation_id = 0;
    bool ignores_cancel = true;
  };

  // Where Git runs; a finished result holds its request and so its worktree.
  static const std::filesystem::path& key(const Request& request) { return request.worktree; }
  static std::uint64_t id(const Running& running) { return running.operation_id; }
  static std::pair<Running, std::expected<void, platform::IoError>> start(const Service& service,
                                                                          const Sender<Event>& events, Request request);
};

class SyncQueue : public RepositoryJobQueue<SyncJobKind> {
 public:
  using RepositoryJobQueue::finish;
  using RepositoryJobQueue::RepositoryJobQueue;
  // Stops every running fetch; running pulls and pushes go on, waiting requests never run, and
  // the answers of the running jobs are dropped.
  ~SyncQueue();
  SyncQueue(SyncQueue&&) = default;
  SyncQueue& operator=(SyncQueue&&) = delete;

  // `finish` for a finished result, which holds the request it answers.
  std::expected<void, platform::IoError> finish(const git::remote::SyncResult& result);

  // Raises the token of the running fetch of `worktree` when its operation id matches. A pull, a
  // push, another operation or a waiting fetch is left alone. The job still answers as usual.
  void cancel(const std::filesystem::path& worktree, std::uint64_t operation_id);
};

}  // namespace ovix::tasks
