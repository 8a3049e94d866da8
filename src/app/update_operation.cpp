// Continue, abort and skip of the merge, rebase, cherry-pick, revert or bisect in progress, from
// the Context pane. Continue is queued at once; abort and skip wait for a confirmation.
#include <fmt/format.h>

#include "app/app.hpp"
#include "app/request_checks.hpp"

namespace ovix::app {

Effects App::repository_operation_action(git::repository::OperationAction action) {
  if (view.focused_pane != Pane::Context || mutation.is_busy() || sync.is_busy() || view.confirmation ||
      view.composer) {
    return {};
  }
  const auto* context = repository.ready();
  if (context == nullptr || !context->operation()) return {};
  const auto& operation = *context->operation();
  if (!operation.allows(action)) {
    view.status =
        fmt::format("{} is not available while {} is in progress.", git::repository::operation_action_name(action),
                    git::repository::operation_kind_name(operation.kind));
    return {{Effect::Redraw{}}};
  }
  auto built = git::mutation::MutationRequest::repository_operation(
      take_request_id(), context->repository_path, mutation_repository_path(*context), context->git_dir(),
      context->head(), operation, action);
  if (!built) {
    view.status = "Repository operation action became unavailable.";
    return {{Effect::Redraw{}}};
  }
  if (action == git::repository::OperationAction::Continue) return queue_mutation(std::move(*built));
  return open_mutation_confirmation(std::move(*built));
}

}  // namespace ovix::app
