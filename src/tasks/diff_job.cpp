/*
 * Carries a diff request from the effect to a thread of its own and sends the result back as one
 * DiffPrepared action. A failure inside the job becomes an ordinary error outcome, because the
 * slot parks newer requests until the running job's answer is drained. The generation and request
 * id go back with the answer to tell which request it belongs to.
 */
#include "tasks/diff_job.hpp"

#include <optional>
#include <utility>

#include "git/diff/acquire_exact_diff.hpp"
#include "platform/fault_hook.hpp"
#include "tasks/job_thread.hpp"

namespace ovix::tasks {

DiffJobRequest diff_job_request(const app::Effect::PrepareDiff& effect) {
  const app::PreviewRequest& preview = effect.request;
  // The fields are filled by position, so this order must follow the declaration of
  // DiffJobRequest.
  return DiffJobRequest{effect.worktree,    preview.worktree_root, preview.request,
                        preview.generation, effect.request_id,     preview.layout,
                        preview.scope,      preview.held_back,     effect.covered};
}

void run_diff_preparation(DiffJobRequest request, const platform::CancelToken& token,
                          const Sender<app::Action::DiffPrepared>& sender, SharedDiffCaches caches) {
  // Declared outside the try so that success and failure share the single send below.
  std::optional<DiffJobOutcome> outcome;
  try {
    platform::fault_in_job("diff");
    outcome.emplace(prepare_diff(request, token, *caches, git::diff::diff_job_settings(), nullptr,
                                 platform::fault_holding_diff_cache));
  } catch (...) {
    outcome.emplace(std::unexpected(app::DiffFailure{"background job failed: " + current_exception_text(),
                                                     git::GitFailureKind{git::GitFailureKind::Command{}}}));
  }
  // Only the worktree is moved out of the request; the two numbers read after it stay valid.
  sender.send(app::Action::DiffPrepared{std::move(request.worktree), std::move(*outcome), request.context_generation,
                                        request.request_id});
}

WorkSlot<DiffJobRequest, app::Action::DiffPrepared>::Started spawn_diff_preparation(
    DiffJobRequest request, platform::CancelToken token, Sender<app::Action::DiffPrepared> sender,
    SharedDiffCaches caches) {
  // The thread owns its token, sender and a share of the caches, so they last as long as the
  // detached job.
  return start_job_thread([request = std::move(request), token = std::move(token), sender = std::move(sender),
                           caches = std::move(caches)]() mutable {
    run_diff_preparation(std::move(request), token, sender, std::move(caches));
  });
}

}  // namespace ovix::tasks
