#include "app/app.hpp"

#include <utility>

namespace ovix::app {

App::App(std::filesystem::path worktree, config::ConfigState config_state)
    : worktree_path(std::move(worktree)), config(std::move(config_state)) {
  view.preview_pane.preferences = config.settings.preview;
}

Route App::focused_route() const {
  const ContextTab tab = view.context_pane.tab;
  switch (view.focused_pane) {
    case Pane::Changes: return Route::Changes;
    case Pane::History: return Route::History;
    case Pane::Context: return context_route(tab);
    case Pane::Preview: break;
  }
  switch (view.preview_pane.source) {
    case PreviewSource::Changes: return Route::Changes;
    case PreviewSource::History: return Route::History;
    case PreviewSource::Context: break;
  }
  return context_route(tab);
}

AppSnapshot App::snapshot() const {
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
  };
}

}  // namespace ovix::app
