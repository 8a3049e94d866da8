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

namespace ovix::app {

namespace {

// Stops editing a pane's search, else empties it; false when there was neither.
template <typename Match>
bool peel_search(PaneSearch<Match>& search) {
  if (search.input_active) {
    search.input_active = false;
    return true;
  }
  if (search.query.empty()) return false;
  search.query.clear();
  return true;
}

template <typename Slot>
bool dismiss_finished(Slot& slot) {
  if (!std::holds_alternative<typename Slot::Succeeded>(slot.value) &&
      !std::holds_alternative<typename Slot::Failed>(slot.value)) {
    return false;
  }
  slot.value = typename Slot::Idle{};
  return true;
}

// The refused Quit's answer, else the status text; false when neither is shown.
bool clear_status_text(ViewState& view) {
  if (view.quit_refusal) {
    view.quit_refusal.reset();
    return true;
  }
  if (!view.status) return false;
  view.status.reset();
  return true;
}

}  // namespace

// One layer per press, innermost first; running and queued work is never touched.
bool App::escape_generic() {
  if (view.name_prompt) {
    view.name_prompt.reset();
    return true;
  }
  if (view.remote_picker) {
    view.remote_picker.reset();
    return true;
  }
  if (view.push_picker) {
    if (view.push_picker->filter_editing) {
      view.push_picker->filter_editing = false;
    } else {
      view.push_picker.reset();
    }
    return true;
  }
  if (view.confirmation) {
    view.confirmation.reset();
    pending_confirmation = {};
    return true;
  }
  // A status text is newer than a finished result (the result cleared it on arrival), so it is
  // what the status row shows and goes first; a failure dialog is still the innermost layer.
  const bool failure_shown = std::holds_alternative<MutationSlot::Failed>(mutation.value) ||
                             std::holds_alternative<SyncSlot::Failed>(sync.value);
  if (!failure_shown && clear_status_text(view)) return true;
  if (dismiss_finished(mutation) || dismiss_finished(sync)) {
    view.failure_scroll = 0;
    return true;
  }
  if (view.palette_open) {
    view.palette_open = false;
    return true;
  }
  switch (view.focused_pane) {
    case Pane::Changes: {
      auto& pane = view.changes_pane;
      if (peel_search(pane.search)) {
        refresh_changes_matches(false);
        return true;
      }
      if (!pane.selection.selected.empty()) {
        clear_selection_set();
        return true;
      }
      break;
    }
    case Pane::Preview: {
      auto& pane = view.preview_pane;
      if (peel_search(pane.search)) {
        refresh_preview_matches(false);
        return true;
      }
      if (!pane.selected_hunks.empty()) {
        pane.selected_hunks.clear();
        pane.visual = false;
        pane.visual_anchor.reset();
        return true;
      }
      go_to_route(focused_route());
      return true;
    }
    case Pane::History: {
      auto& pane = view.history_pane;
      if (peel_search(pane.search)) {
        refresh_history_matches(false);
        return true;
      }
      if (pane.range_anchor) {
        pane.range_anchor.reset();
        return true;
      }
      break;
    }
    case Pane::Context:
      if (peel_search(view.context_pane.search)) {
        refresh_context_matches(false);
        return true;
      }
      break;
  }
  const bool had_keys = view.count_prefix.present || view.pending_g;
  clear_key_state();
  return had_keys;
}

}  // namespace ovix::app
