/*
 * Supplies the mutation-specific parts of the per-repository queue: how a job starts, which
 * service it uses, and how a result of either form is traced to its repository and request id.
 */
#include "tasks/mutation_queue.hpp"

#include <variant>

#include "git/mutation/run_mutation.hpp"

namespace ovix::tasks {

std::pair<MutationJobKind::Running, std::expected<void, platform::IoError>> MutationJobKind::start(
    const Service& service, const Sender<Event>& events, Request request) {
  // The id is copied first, because the next line moves the request away.
  const Running running{request.request_id};
  return {running, spawn_mutation(service, events, std::move(request))};
}

MutationQueue::MutationQueue() : RepositoryJobQueue(MutationService(&git::mutation::run_mutation)) {}

std::expected<void, platform::IoError> MutationQueue::finish(const git::mutation::MutationResult& result) {
  return std::visit([&](const auto& answer) { return finish(answer.repository, answer.request_id); }, result);
}

}  // namespace ovix::tasks
