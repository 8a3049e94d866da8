#pragma once

// The repository-change and synchronisation queues of a run, with the services their jobs call
// and the one the terminal hand-off calls.

#include <functional>

#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"
#include "tasks/mutation_queue.hpp"
#include "tasks/sync_queue.hpp"

namespace ovix::shell {

// Git with the terminal handed to it: runs on the user-interface thread while the terminal is
// released, and answers every failure inside its result.
using InteractiveService = std::function<git::remote::SyncResult(const git::remote::SyncRequest&)>;

struct Queues {
  tasks::MutationQueue mutations;
  tasks::SyncQueue synchronizations;
  InteractiveService interactive;

  // The executors: git::mutation::run_mutation, git::remote::run_synchronization and the hand-off
  // git::remote::run_interactive_synchronization.
  Queues();
  Queues(tasks::MutationService mutation, tasks::SyncService sync, InteractiveService interactive);
};

}  // namespace ovix::shell
