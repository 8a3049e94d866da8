#pragma once

// The diff slot: one diff preparation at a time on a thread of its own, a newer request parked
// until the running job's answer is drained, and the caches every job shares for the whole run.

#include "app/action.hpp"
#include "app/effect.hpp"
#include "platform/cancel_token.hpp"
#include "tasks/channel.hpp"
#include "tasks/prepare_diff.hpp"
#include "tasks/work_slot.hpp"

namespace ovix::tasks {

// The job request for a `PrepareDiff` effect: Git runs in the request's worktree root, the
// context generation is the request's, the request generation the effect's request id.
DiffJobRequest diff_job_request(const app::Effect::PrepareDiff& effect);

// The thread body: the job, then its one answer; a job that throws answers "background job
// failed: {}", kind Command. An answer the shell no longer receives is dropped.
void run_diff_preparation(DiffJobRequest request, const platform::CancelToken& token,
                          const Sender<app::Action::DiffPrepared>& sender, SharedDiffCaches caches);

// Starts run_diff_preparation on a detached thread.
WorkSlot<DiffJobRequest, app::Action::DiffPrepared>::Started spawn_diff_preparation(
    DiffJobRequest request, platform::CancelToken token, Sender<app::Action::DiffPrepared> sender,
    SharedDiffCaches caches);

class DiffWorker {
 public:
  using Slot = WorkSlot<DiffJobRequest, app::Action::DiffPrepared>;

  DiffWorker()
      : caches_(make_diff_caches()),
        slot_([caches = caches_](DiffJobRequest request, platform::CancelToken token,
                                 Sender<app::Action::DiffPrepared> sender) {
          return spawn_diff_preparation(std::move(request), std::move(token), std::move(sender), caches);
        }) {}

  Slot::Started submit(const app::Effect::PrepareDiff& effect) { return slot_.submit(diff_job_request(effect)); }
  void cancel() { slot_.cancel(); }
  // Told for every drained answer before it is applied.
  Slot::Started finish(std::uint64_t generation) { return slot_.finish(generation); }

  Receiver<app::Action::DiffPrepared>& receiver() { return slot_.receiver(); }
  const Slot& slot() const { return slot_; }
  const SharedDiffCaches& caches() const { return caches_; }

 private:
  SharedDiffCaches caches_;
  Slot slot_;
};

}  // namespace ovix::tasks
