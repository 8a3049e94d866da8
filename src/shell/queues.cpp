/*
 * Holds the three services background Git work goes through: the first constructor binds real Git
 * functions, the second whatever the caller passes.
 */
#include "shell/queues.hpp"

#include <utility>

#include "git/remote/interactive_sync.hpp"
#include "git/remote/synchronization.hpp"
#include "tasks/mutation_job.hpp"
#include "tasks/sync_job.hpp"

namespace ovix::shell {

// `mutations` is not listed, so its own default constructor supplies its service.
Queues::Queues()
    : synchronizations(git::remote::run_synchronization), interactive(git::remote::run_interactive_synchronization) {}

Queues::Queues(tasks::MutationService mutation, tasks::SyncService sync, InteractiveService interactive)
    : mutations(std::move(mutation)), synchronizations(std::move(sync)), interactive(std::move(interactive)) {}

}  // namespace ovix::shell
