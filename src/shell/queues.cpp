#include "shell/queues.hpp"

#include <utility>

#include "platform/cancel_token.hpp"
#include "tasks/mutation_job.hpp"
#include "tasks/sync_job.hpp"

namespace ovix::shell {

git::remote::SyncResult unbuilt_interactive_service(const git::remote::SyncRequest& request) {
  return tasks::unbuilt_sync_service(request, tasks::sync_git_settings(), platform::CancelToken{},
                                     [](git::remote::SyncProgress) {});
}

Queues::Queues() : synchronizations(tasks::unbuilt_sync_service), interactive(unbuilt_interactive_service) {}

Queues::Queues(tasks::MutationService mutation, tasks::SyncService sync, InteractiveService interactive)
    : mutations(std::move(mutation)), synchronizations(std::move(sync)), interactive(std::move(interactive)) {}

}  // namespace ovix::shell
