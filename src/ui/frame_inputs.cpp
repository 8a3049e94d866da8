#include "ui/frame_inputs.hpp"

#include <optional>
#include <utility>

#include "app/context_summary.hpp"
#include "app/natural_width.hpp"
#include "git/remote/remote_list.hpp"

namespace ovix::ui {

namespace {

using app::Pane;

template <typename Match>
app::SearchLineState search_line(const app::PaneSearch<Match>& search) {
  return {search.query, search.current_match, search.matches.size(), search.input_active};
}

}  // namespace

app::Route shown_route(const app::AppSnapshot& snapshot) {
  const auto& view = snapshot.view;
  const app::ContextTab tab = view.context_pane.tab;
  switch (view.focused_pane) {
    case Pane::Changes: return app::Route::Changes;
    case Pane::History: return app::Route::History;
    case Pane::Context: return app::context_route(tab);
    case Pane::Preview: break;
  }
  switch (view.preview_pane.source) {
    case app::PreviewSource::Changes: return app::Route::Changes;
    case app::PreviewSource::History: return app::Route::History;
    case app::PreviewSource::Context: break;
  }
  return app::context_route(tab);
}

std::shared_ptr<const TreeRows> changes_tree_rows(const app::AppSnapshot& snapshot) {
  const auto* context = snapshot.context.ready();
  if (context == nullptr) return std::make_shared<const TreeRows>();
  return std::make_shared<const TreeRows>(context->tree_rows(snapshot.view.changes_pane.collapsed));
}

FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size) {
  return frame_inputs(snapshot, size, changes_tree_rows(snapshot));
}

FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size, std::shared_ptr<const TreeRows> rows) {
  const auto& view = snapshot.view;
  app::NaturalWidthInputs width;
  width.route = shown_route(snapshot);
  width.terminal_height = size.height;
  width.refresh_running = snapshot.refresh_running;
  width.repository = &snapshot.context;
  width.changes = {*rows, &view.changes_pane.collapsed, search_line(view.changes_pane.search)};
  const auto& history = view.history_pane;
  width.history.entries = snapshot.history.entries.get();
  width.history.capped = snapshot.history.capped;
  width.history.page_loading = history.page_loading;
  if (history.page_failure) width.history.page_failure = history.page_failure->message;
  if (history.expanded_commit) width.history.expanded_commit = *history.expanded_commit;
  width.history.commit_files = snapshot.commit_files.get();
  width.history.search = search_line(history.search);
  const auto& pane = view.context_pane;
  std::optional<git::remote::RemoteList> remotes;
  if (width.route == app::Route::Remotes) {
    remotes = git::remote::RemoteList{snapshot.remotes, snapshot.remote_tracking_refs, snapshot.remote_branch,
                                      snapshot.upstream};
    width.context.remotes = &*remotes;
  }
  width.context.branches = snapshot.branches;
  width.context.tags = snapshot.tags;
  width.context.stashes = snapshot.stashes;
  width.context.expanded_stashes = &pane.expanded_stashes;
  if (pane.refs_failure) width.context.refs_failure = pane.refs_failure->message;
  if (pane.remotes_failure) width.context.remotes_failure = pane.remotes_failure->message;
  if (pane.stashes_failure) width.context.stashes_failure = pane.stashes_failure->message;
  width.context.search = search_line(pane.search);

  app::LayoutInputs inputs;
  inputs.route = width.route;
  inputs.changes_header_lines = width.changes.search.shown() ? 1 : 0;
  inputs.history_header_lines = width.history.search.shown() ? 1 : 0;
  inputs.context_header_lines = app::context_header_lines(snapshot.context);
  inputs.context_search_lines = width.context.search.shown() ? 1 : 0;
  inputs.natural_master_width = app::natural_master_width(width);
  inputs.split_override = view.master_width_override;
  inputs.preview_focused = view.focused_pane == Pane::Preview;
  return {app::split_pane_rects(size.width, size.height, inputs), std::move(rows), inputs.natural_master_width};
}

}  // namespace ovix::ui
