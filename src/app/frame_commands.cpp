/*
 * Chooses the footer's and the palette's commands from one snapshot, giving both the same
 * operation actions and sync slot.
 */
#include "app/frame_commands.hpp"

#include "app/trust_offer.hpp"

namespace ovix::app {

const git::repository::OperationActions& allowed_operation_actions(const RepositoryContextState& repository) {
  // Static because a reference is returned: the fallback has to outlive the call. It serves both a
  // context that is not ready and one without an operation.
  static const git::repository::OperationActions kNone;
  const auto* context = repository.ready();
  return context != nullptr && context->operation() ? context->operation()->actions : kNone;
}

CommandList footer_commands(const AppSnapshot& snapshot) {
  return footer_commands(snapshot.view.focused_pane, snapshot.view.context_pane.tab,
                         allowed_operation_actions(snapshot.context), snapshot.sync_slot);
}

// Unlike the footer, the palette also depends on whether trust is pending.
CommandList palette_commands(const AppSnapshot& snapshot) {
  return available_commands(snapshot.view.palette_pane, snapshot.view.context_pane.tab,
                            trust_pending(snapshot.config, snapshot.context),
                            allowed_operation_actions(snapshot.context), snapshot.sync_slot);
}

}  // namespace ovix::app
