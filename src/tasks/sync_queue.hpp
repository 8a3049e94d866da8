#pragma once

// The per-repository first-in-first-out queue of fetches, pulls and pushes: for one repository at
// most one runs, the others wait in the order asked. Only the running fetch can be stopped.
// Owned and used by the user-interface thread only; nothing here blocks.

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <utility>

#include "app/sync_task_event.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"
#include "platform/cancel_token.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"
#include "tasks/path_hash.hpp"
#include "tasks/sync_job.hpp"

namespace ovix::tasks {

class SyncQueue {
 public:
  explicit SyncQueue(SyncService service);
  // Stops every running fetch; running pulls and pushes go on, waiting requests never run, and
  // the answers of the running jobs are dropped.
  ~SyncQueue();
  SyncQueue(SyncQueue&&) = default;
  SyncQueue& operator=(SyncQueue&&) = delete;

  // Starts the request at once when its worktree has nothing running, else queues it. Fails only
  // when no thread can be started.
  std::expected<void, platform::IoError> enqueue(git::remote::SyncRequest request);

  // Told for every Finished event before it is applied. When `operation_id` is the one running
  // for `worktree`, the next waiting request starts, or the worktree is forgotten; any other
  // answer changes nothing.
  std::expected<void, platform::IoError> finish(const std::filesystem::path& worktree, std::uint64_t operation_id);
  // The same for a finished result, which holds the request it answers.
  std::expected<void, platform::IoError> finish(const git::remote::SyncResult& result);

  // Raises the token of the running fetch of `worktree` when its operation id matches. A pull, a
  // push, another operation or a waiting fetch is left alone. The job still answers as usual.
  void cancel(const std::filesystem::path& worktree, std::uint64_t operation_id);

  // The events of every job, drained by the event loop.
  Receiver<app::SyncTaskEvent>& receiver() { return receiver_; }

  // Whether a job of this worktree runs (its entry exists exactly then).
  bool is_running(const std::filesystem::path& worktree) const;
  // How many requests of this worktree wait behind the running one.
  std::size_t waiting(const std::filesystem::path& worktree) const;

 private:
  struct RunningJob {
    platform::CancelToken token;  // the queue's reference; the job holds the other
    std::uint64_t operation_id = 0;
    bool ignores_cancel = true;
  };
  struct RepositoryJobs {
    std::filesystem::path worktree;
    std::deque<git::remote::SyncRequest> waiting;
    std::optional<RunningJob> running;
  };

  using Channel = std::pair<Sender<app::SyncTaskEvent>, Receiver<app::SyncTaskEvent>>;
  SyncQueue(SyncService service, Channel channel);

  std::expected<void, platform::IoError> start(RepositoryJobs& jobs, git::remote::SyncRequest request);

  SyncService service_;
  Sender<app::SyncTaskEvent> sender_;
  Receiver<app::SyncTaskEvent> receiver_;
  std::unordered_map<std::filesystem::path, RepositoryJobs, PathHash> jobs_;
};

}  // namespace ovix::tasks
