// The background loads a changed selection or an installed repository asks for: history pages,
// the expanded commit's files, the selected commit's details and the Context lists.
#include "app/app.hpp"
#include "app/history_items.hpp"

namespace ovix::app {

std::optional<ListTarget> App::load_target() const {
  if (discovered && discovered->located) return discovered;
  const auto* context = repository.ready();
  if (context == nullptr || !context->worktree_root()) return std::nullopt;
  return ListTarget{*context->worktree_root(), context->head(), context->generation};
}

void App::request_history_page(Effects& effects) {
  const auto target = load_target();
  auto& pane = view.history_pane;
  if (!history.has_more || pane.page_loading || !target) return;
  ++history_request_id;
  pane.page_loading = true;
  pane.page_failure.reset();
  push_effect(effects, {Effect::LoadHistoryPage{worktree_path, target->root, target->generation, history_request_id,
                                                history.loaded, Effect::LoadHistoryPage::kPageSize}});
}

void App::request_commit_files(const std::string& commit, Effects& effects) {
  const auto target = load_target();
  if (!target) return;
  auto& pane = view.history_pane;
  ++files_request_id;
  pane.files_loading = true;
  pane.files_failure.reset();
  push_effect(effects,
              {Effect::LoadCommitFiles{worktree_path, target->root, commit, target->generation, files_request_id}});
}

void App::reselect_preview(Effects& effects) {
  const auto& pane = view.history_pane;
  if (!pane.expanded_commit || pane.files_loading) return;
  if (commit_files && commit_files->commit == *pane.expanded_commit) return;
  request_commit_files(*pane.expanded_commit, effects);
}

void App::request_commit_details(Effects& effects) {
  auto& pane = view.history_pane;
  if (!pane.selected_commit) {
    pane.details_loading = false;
    pane.details.reset();
    pane.details_failure.reset();
    return;
  }
  if (pane.details && pane.details->id == *pane.selected_commit) return;
  const auto target = load_target();
  if (!target) return;
  ++details_request_id;
  pane.details_loading = true;
  pane.details.reset();
  pane.details_failure.reset();
  push_effect(effects, {Effect::LoadCommitDetails{worktree_path, target->root, *pane.selected_commit,
                                                  target->generation, details_request_id}});
}

void App::restore_history_selection(Effects& effects) {
  const auto& pane = view.history_pane;
  if (view.focused_pane != Pane::History || !history.has_more || pane.page_loading) return;
  const HistoryItemsMemo& items = history_items();
  const std::size_t n = items.items.size();
  std::size_t selected = 0;
  if (pane.selected_commit) selected = items.index_of(*pane.selected_commit, pane.file_cursor).value_or(0);
  const std::uint16_t rows = layout().history_visible_rows;
  if (rows == 0) return;
  const std::size_t offset = view.scroll_offsets[Pane::History].vertical;
  // Within ten rows of the end of what is loaded, by the selection or by the bottom of the view.
  if (selected + 10 < n && rows + offset + 10 < n) return;
  request_history_page(effects);
}

void App::request_context_lists(Effects& effects) {
  auto& pane = view.context_pane;
  if (repository.ready() == nullptr) {
    pane.refs_loading = false;
    pane.stashes_loading = false;
    pane.remotes_loading = false;
    return;
  }
  if (const auto target = load_target()) request_lists(*target, effects);
}

void App::request_lists(const ListTarget& target, Effects& effects) {
  if (!lists_asked.history) request_first_page(target, effects);
  if (!lists_asked.refs) request_refs(target, effects);
  if (!lists_asked.remotes) request_remotes(target, effects);
}

void App::request_shown_lists(Effects& effects) {
  if (!discovered) return;
  switch (focused_route()) {
    case Route::Changes: return;
    case Route::History:
      // A log page reads the same from any folder of the working tree: it need not wait for the
      // root, and so runs beside the status.
      if (!lists_asked.history) request_first_page(*discovered, effects);
      return;
    default:
      // A Context tab: its rows draw on the refs and the remotes alike. The stashes' paths may be
      // given relative to the folder Git runs in (`diff.relative`), so they wait for the root.
      if (!discovered->located) return;
      if (!lists_asked.refs) request_refs(*discovered, effects);
      if (!lists_asked.remotes) request_remotes(*discovered, effects);
      return;
  }
}

void App::request_first_page(const ListTarget& target, Effects& effects) {
  lists_asked.history = true;
  ++history_request_id;
  view.history_pane.page_loading = true;
  push_effect(effects, {Effect::LoadHistoryPage{worktree_path, target.root, target.generation, history_request_id, 0,
                                                Effect::LoadHistoryPage::kPageSize}});
}

void App::request_refs(const ListTarget& target, Effects& effects) {
  lists_asked.refs = true;
  ++refs_request_id;
  view.context_pane.refs_loading = true;
  view.context_pane.stashes_loading = true;
  push_effect(effects, {Effect::LoadRefs{worktree_path, target.root, target.generation, refs_request_id}});
}

void App::request_remotes(const ListTarget& target, Effects& effects) {
  if (!target.head) return;
  lists_asked.remotes = true;
  ++remotes_request_id;
  remotes_generation.reset();
  remotes = {};
  view.context_pane.remotes_loading = true;
  push_effect(effects,
              {Effect::LoadRemotes{worktree_path, target.root, *target.head, target.generation, remotes_request_id}});
}

}  // namespace ovix::app
