#include "tasks/mutation_queue.hpp"

#include <utility>
#include <variant>

namespace ovix::tasks {

MutationQueue::MutationQueue(MutationService service)
    : MutationQueue(std::move(service), make_channel<git::mutation::MutationTaskEvent>()) {}

MutationQueue::MutationQueue(MutationService service, Channel channel)
    : service_(std::move(service)), sender_(std::move(channel.first)), receiver_(std::move(channel.second)) {}

std::expected<void, platform::IoError> MutationQueue::enqueue(git::mutation::MutationRequest request) {
  const std::filesystem::path key = request.repository_path;
  auto [it, inserted] = jobs_.try_emplace(key);
  RepositoryJobs& jobs = it->second;
  if (inserted) jobs.repository = key;
  if (jobs.running) {
    jobs.waiting.push_back(std::move(request));
    return {};
  }
  return start(jobs, std::move(request));
}

std::expected<void, platform::IoError> MutationQueue::finish(const std::filesystem::path& repository,
                                                             std::uint64_t request_id) {
  auto it = jobs_.find(repository);
  if (it == jobs_.end()) return {};
  RepositoryJobs& jobs = it->second;
  if (!jobs.running || jobs.running_request_id != request_id) return {};
  jobs.running = false;
  if (jobs.waiting.empty()) {
    jobs_.erase(it);
    return {};
  }
  git::mutation::MutationRequest next = std::move(jobs.waiting.front());
  jobs.waiting.pop_front();
  return start(jobs, std::move(next));
}

std::expected<void, platform::IoError> MutationQueue::finish(const git::mutation::MutationResult& result) {
  return std::visit([&](const auto& answer) { return finish(answer.repository, answer.request_id); }, result);
}

bool MutationQueue::is_running(const std::filesystem::path& repository) const {
  auto it = jobs_.find(repository);
  return it != jobs_.end() && it->second.running;
}

std::size_t MutationQueue::waiting(const std::filesystem::path& repository) const {
  auto it = jobs_.find(repository);
  return it == jobs_.end() ? 0 : it->second.waiting.size();
}

std::expected<void, platform::IoError> MutationQueue::start(RepositoryJobs& jobs,
                                                            git::mutation::MutationRequest request) {
  jobs.running = true;
  jobs.running_request_id = request.request_id;
  return spawn_mutation(service_, sender_, std::move(request));
}

}  // namespace ovix::tasks
