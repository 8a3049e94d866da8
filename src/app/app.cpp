/*
 * Derives what a frame needs from the application record: memos, layout inputs, palette entries
 * and the snapshot. The live record and a snapshot are both reduced to a LayoutSource, so one
 * layout routine serves the two. Layout and snapshot take the shared memos as they stand, so
 * refresh_memo has to run after their inputs change; history_items instead checks its own memo on
 * each call.
 */
#include "app/app.hpp"

#include <utility>

#include "app/context_tab_rows.hpp"
#include "app/frame_commands.hpp"
#include "app/layout_source.hpp"
#include "app/trust_offer.hpp"

namespace ovix::app {

namespace {

// The result points into `app` and must not outlive it. The initialisers are positional, so they
// follow the member order of LayoutSource, here and in the overload below.
LayoutSource source_of(const App& app) {
  return {&app.view,
          &app.repository,
          app.repository_memo.get(),
          &app.history,
          app.branches,
          app.tags,
          app.remotes.remotes,
          &app.remotes.upstream,
          app.stashes,
          app.commit_files.get(),
          app.repository_loading,
          app.expanded_trees.get(),
          app.list_widths.get()};
}

// refresh_running stands where the live record gives repository_loading; snapshot() copies one
// into the other, which keeps the two layouts equal.
LayoutSource source_of(const AppSnapshot& snapshot) {
  return {&snapshot.view,
          &snapshot.context,
          snapshot.repository_memo.get(),
          &snapshot.history,
          snapshot.branches,
          snapshot.tags,
          snapshot.remotes,
          &snapshot.upstream,
          snapshot.stashes,
          snapshot.commit_files.get(),
          snapshot.refresh_running,
          snapshot.expanded_trees.get(),
          snapshot.list_widths.get()};
}

}  // namespace

App::App(std::filesystem::path worktree, config::ConfigState config_state)
    : worktree_path(std::move(worktree)), config(std::move(config_state)) {
  // Read from the member, because the parameter was already moved into it.
  view.preview_pane.preferences = config.settings.preview;
  refresh_memo();
}

Route App::focused_route() const { return app::focused_route(view); }

void App::refresh_memo() {
  // The null test comes first because built_from is called through the pointer.
  if (!repository_memo || !repository_memo->built_from(repository, view.changes_pane.collapsed)) {
    // A new memo is assigned, never edited in place, since snapshots may still share the old one.
    repository_memo = build_repository_memo(repository, view.changes_pane.collapsed);
  }
  expanded_trees = refresh_expanded_trees(expanded_trees, commit_files, stashes, view.context_pane.expanded_stashes);
  list_widths = refresh_list_widths(list_widths, history.entries, branches, tags, remotes.remotes);
}

// The reference holds until a later call replaces the memo; a copy of history_items_memo keeps the
// items longer.
const HistoryItemsMemo& App::history_items() {
  const auto& expanded = view.history_pane.expanded_commit;
  if (!history_items_memo || !history_items_memo->built_from(history, expanded, commit_files)) {
    history_items_memo = build_history_items(history, expanded, commit_files);
  }
  return *history_items_memo;
}

LayoutInputs App::layout_inputs() const { return app::layout_inputs(source_of(*this), view.terminal_height); }

FrameLayout App::layout() const {
  return split_pane_rects(view.terminal_width, view.terminal_height, layout_inputs());
}

FrameLayout App::frame_layout(const AppSnapshot& snapshot, std::uint16_t width, std::uint16_t height) {
  // The height goes to both the split and the inputs: a 100 by 30 frame uses 30 in each.
  return split_pane_rects(width, height, app::layout_inputs(source_of(snapshot), height));
}

std::vector<ContextSelection> App::context_tab_rows() const {
  return app::context_tab_rows(view.context_pane.tab, branches, tags, remotes.remotes, stashes,
                               view.context_pane.expanded_stashes);
}

std::optional<ContextSelection> App::selection_identity(const ContextPane& pane) {
  return context_selection(pane.tab, pane.selected_branch, pane.selected_tag, pane.selected_remote,
                           pane.selected_stash, pane.file_cursor);
}

CommandList App::palette_entries(Pane pane, ContextTab tab) const {
  return available_commands(pane, tab, trust_pending(config, repository), allowed_operation_actions(repository), sync);
}

AppSnapshot App::snapshot() const {
  // Designated initialisers must keep the declaration order of AppSnapshot.
  return AppSnapshot{
      .view = view,
      .worktree_path = worktree_path,
      .history = history,
      .branches = branches,
      .tags = tags,
      .remotes = remotes.remotes,
      .remote_tracking_refs = remotes.branches,
      .remote_branch = remotes.current_branch,
      .upstream = remotes.upstream,
      .stashes = stashes,
      .config = config,
      .mutation_slot = mutation,
      .sync_slot = sync,
      .context = repository,
      .commit_files = commit_files,
      .refresh_running = repository_loading,
      .repository_memo = repository_memo,
      .expanded_trees = expanded_trees,
      .list_widths = list_widths,
  };
}

}  // namespace ovix::app
