#pragma once

// One message of a synchronisation job to the application, in the order sent: started, progress
// lines, finished. The interactive retry sends only the finished message.

#include <cstdint>
#include <filesystem>
#include <variant>

#include "git/remote/sync_progress.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"

namespace ovix::app {

struct SyncTaskEvent {
  struct Started {
    git::remote::SyncRequest request;
    bool cancellation_unavailable = true;  // true unless the request is a fetch
    friend bool operator==(const Started&, const Started&) = default;
  };
  struct Progress {
    git::remote::SyncProgress progress;
    std::filesystem::path worktree;  // of the running synchronisation
    std::uint64_t operation_id = 0;
    friend bool operator==(const Progress&, const Progress&) = default;
  };
  struct Finished {
    git::remote::SyncResult result;
    friend bool operator==(const Finished&, const Finished&) = default;
  };

  std::variant<Started, Progress, Finished> value;

  friend bool operator==(const SyncTaskEvent&, const SyncTaskEvent&) = default;
};

}  // namespace ovix::app
