#pragma once

// How a running mutation tells the application which stage it reached: the mutation task hands
// the executor a reporter bound to the request and to its own way of sending task events.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "git/mutation/mutation_result.hpp"

namespace ovix::git::mutation {

class MutationProgress {
 public:
  // Delivers one event. When the application is gone the send fails; the mutation carries on
  // regardless, so the sender may drop the event or throw.
  using Send = std::function<void(MutationTaskEvent)>;

  MutationProgress(std::filesystem::path worktree, std::uint64_t request_id, Send send);
  // Bound to the request's worktree path and id.
  static MutationProgress for_request(const MutationRequest& request, Send send);

  // Sends MutationTaskEvent::Progress with the bound path and id. Never fails.
  void report(MutationStage stage) const;

 private:
  std::filesystem::path worktree_;
  std::uint64_t request_id_ = 0;
  Send send_;
};

}  // namespace ovix::git::mutation
