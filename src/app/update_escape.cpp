// Escape while a fetch runs asks the running job to stop; the slot stays running until the job
// reports.
#include "app/app.hpp"

namespace ovix::app {

Effects App::cancel_fetch() {
  const auto* running = std::get_if<SyncSlot::Running>(&sync.value);
  const auto* context = repository.ready();
  if (running == nullptr || running->cancellation_unavailable || context == nullptr) return {};
  view.status = "Fetch cancellation requested.";
  return {{Effect::CancelFetch{context->worktree_root().value_or(context->repository_path),
                               running->summary.operation_id}},
          {Effect::Redraw{}}};
}

}  // namespace ovix::app
