#include "tasks/sync_queue.hpp"

#include <variant>

namespace ovix::tasks {

SyncQueue::SyncQueue(SyncService service) : SyncQueue(std::move(service), make_channel<app::SyncTaskEvent>()) {}

SyncQueue::SyncQueue(SyncService service, Channel channel)
    : service_(std::move(service)), sender_(std::move(channel.first)), receiver_(std::move(channel.second)) {}

SyncQueue::~SyncQueue() {
  for (const auto& [worktree, jobs] : jobs_) {
    if (jobs.running && !jobs.running->ignores_cancel) jobs.running->token.cancel();
  }
}

std::expected<void, platform::IoError> SyncQueue::enqueue(git::remote::SyncRequest request) {
  const std::filesystem::path key = request.worktree;
  auto [it, inserted] = jobs_.try_emplace(key);
  RepositoryJobs& jobs = it->second;
  if (inserted) jobs.worktree = key;
  if (jobs.running) {
    jobs.waiting.push_back(std::move(request));
    return {};
  }
  return start(jobs, std::move(request));
}

std::expected<void, platform::IoError> SyncQueue::finish(const std::filesystem::path& worktree,
                                                         std::uint64_t operation_id) {
  auto it = jobs_.find(worktree);
  if (it == jobs_.end()) return {};
  RepositoryJobs& jobs = it->second;
  if (!jobs.running || jobs.running->operation_id != operation_id) return {};
  jobs.running.reset();
  if (jobs.waiting.empty()) {
    jobs_.erase(it);
    return {};
  }
  git::remote::SyncRequest next = std::move(jobs.waiting.front());
  jobs.waiting.pop_front();
  return start(jobs, std::move(next));
}

std::expected<void, platform::IoError> SyncQueue::finish(const git::remote::SyncResult& result) {
  return std::visit([&](const auto& answer) { return finish(answer.request.worktree, answer.request.operation_id); },
                    result);
}

void SyncQueue::cancel(const std::filesystem::path& worktree, std::uint64_t operation_id) {
  auto it = jobs_.find(worktree);
  if (it == jobs_.end() || !it->second.running) return;
  const RunningJob& running = *it->second.running;
  if (running.ignores_cancel || running.operation_id != operation_id) return;
  running.token.cancel();
}

bool SyncQueue::is_running(const std::filesystem::path& worktree) const {
  auto it = jobs_.find(worktree);
  return it != jobs_.end() && it->second.running.has_value();
}

std::size_t SyncQueue::waiting(const std::filesystem::path& worktree) const {
  auto it = jobs_.find(worktree);
  return it == jobs_.end() ? 0 : it->second.waiting.size();
}

std::expected<void, platform::IoError> SyncQueue::start(RepositoryJobs& jobs, git::remote::SyncRequest request) {
  platform::CancelToken token;
  jobs.running = RunningJob{token, request.operation_id, ignores_cancel(request)};
  return spawn_synchronization(service_, sender_, std::move(request), std::move(token));
}

}  // namespace ovix::tasks
