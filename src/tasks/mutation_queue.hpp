#pragma once

// The per-repository first-in-first-out queue of repository changes: for one repository at most
// one change runs, the others wait in the order asked; different repositories never wait for each
// other. Owned and used by the user-interface thread only; nothing here blocks.

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <unordered_map>
#include <utility>

#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"
#include "tasks/mutation_job.hpp"
#include "tasks/path_hash.hpp"

namespace ovix::tasks {

class MutationQueue {
 public:
  explicit MutationQueue(MutationService service);

  // Starts the request at once when its repository has nothing running, else queues it. Fails
  // only when no thread can be started.
  std::expected<void, platform::IoError> enqueue(git::mutation::MutationRequest request);

  // Told for every Finished event before it is applied. When `request_id` is the one running for
  // `repository` (the directory Git ran in), the next waiting request starts, or the repository
  // is forgotten; any other answer changes nothing.
  std::expected<void, platform::IoError> finish(const std::filesystem::path& repository, std::uint64_t request_id);
  // The same for a finished result, which names its repository and id.
  std::expected<void, platform::IoError> finish(const git::mutation::MutationResult& result);

  // The events of every job, drained by the event loop.
  Receiver<git::mutation::MutationTaskEvent>& receiver() { return receiver_; }

  // Whether a job of this repository runs (its entry exists exactly then).
  bool is_running(const std::filesystem::path& repository) const;
  // How many requests of this repository wait behind the running one.
  std::size_t waiting(const std::filesystem::path& repository) const;

 private:
  struct RepositoryJobs {
    std::filesystem::path repository;
    bool running = false;
    std::uint64_t running_request_id = 0;
    std::deque<git::mutation::MutationRequest> waiting;
  };

  using Channel = std::pair<Sender<git::mutation::MutationTaskEvent>, Receiver<git::mutation::MutationTaskEvent>>;
  MutationQueue(MutationService service, Channel channel);

  std::expected<void, platform::IoError> start(RepositoryJobs& jobs, git::mutation::MutationRequest request);

  MutationService service_;
  Sender<git::mutation::MutationTaskEvent> sender_;
  Receiver<git::mutation::MutationTaskEvent> receiver_;
  std::unordered_map<std::filesystem::path, RepositoryJobs, PathHash> jobs_;
};

}  // namespace ovix::tasks
