#pragma once

// The queue of repository changes: one change per repository at a time, in the order asked. A
// running change is never stopped, so the queue keeps no token for it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <utility>

#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "platform/io_error.hpp"
#include "tasks/mutation_job.hpp"
#include "tasks/repository_job_queue.hpp"

namespace ovix::tasks {

struct MutationJobKind {
  using Request = git::mutation::MutationRequest;
  using Event = git::mutation::MutationTaskEvent;
  using Service = MutationService;
  struct Running {
    std::uint64_t request_id = 0;
  };

  // Where Git runs; a finished result names it as its repository.
  static const std::filesystem::path& key(const Request& request) { return request.repository_path; }
  static std::uint64_t id(const Running& running) { return running.request_id; }
  static std::pair<Running, std::expected<void, platform::IoError>> start(const Service& service,
                                                                          const Sender<Event>& events, Request request);
};

class MutationQueue : public RepositoryJobQueue<MutationJobKind> {
 public:
  using RepositoryJobQueue::finish;
  using RepositoryJobQueue::RepositoryJobQueue;
  // The program's queue: each job runs the mutation executor, `git::mutation::run_mutation`.
  MutationQueue();

  // `finish` for a finished result, which names its repository and request id.
  std::expected<void, platform::IoError> finish(const git::mutation::MutationResult& result);
};

}  // namespace ovix::tasks
