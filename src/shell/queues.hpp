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

// Stands in for the hand-off until it is bound: runs no Git and fails at once with "fetch, pull
// and push are not built yet" (failure kind Command).
git::remote::SyncResult unbuilt_interactive_service(const git::remote::SyncRequest& request);

struct Queues {
  tasks::MutationQueue mutations;
  tasks::SyncQueue synchronizations;
  InteractiveService interactive;

  // The mutation executor, and the stand-ins for synchronisation and the hand-off, which fail at once.
  Queues();
  Queues(tasks::MutationService mutation, tasks::SyncService sync, InteractiveService interactive);
};

}  // namespace ovix::shell
