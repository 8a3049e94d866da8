#include "git/mutation/mutation_progress.hpp"

#include <utility>

namespace ovix::git::mutation {

MutationProgress::MutationProgress(std::filesystem::path worktree, std::uint64_t request_id, Send send)
    : worktree_(std::move(worktree)), request_id_(request_id), send_(std::move(send)) {}

MutationProgress MutationProgress::for_request(const MutationRequest& request, Send send) {
  return MutationProgress(request.worktree_path, request.request_id, std::move(send));
}

void MutationProgress::report(MutationStage stage) const {
  if (!send_) return;
  try {
    send_(MutationTaskEvent{MutationTaskEvent::Progress{worktree_, request_id_, stage}});
  } catch (...) {
    // A stage that cannot be shown must not stop a change that is under way.
  }
}

}  // namespace ovix::git::mutation
