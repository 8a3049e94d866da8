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

ListMeasures measure_lists(const app::AppSnapshot& snapshot, std::uint16_t height) {
  return measure_lists(snapshot, height, changes_tree_rows(snapshot));
}

ListMeasures measure_lists(const app::AppSnapshot& snapshot, std::uint16_t height,
                           std::shared_ptr<const TreeRows> rows) {
  const auto& view = snapshot.view;
  app::NaturalWidthInputs width;
  width.route = shown_route(snapshot);
  width.terminal_height = height;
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
  width.context.remotes = snapshot.remotes;
  width.context.upstream = &snapshot.upstream;
  width.context.branches = snapshot.branches;
  width.context.tags = snapshot.tags;
  width.context.stashes = snapshot.stashes;
  width.context.expanded_stashes = &pane.expanded_stashes;
  if (pane.refs_failure) width.context.refs_failure = pane.refs_failure->message;
  if (pane.remotes_failure) width.context.remotes_failure = pane.remotes_failure->message;
  if (pane.stashes_failure) width.context.stashes_failure = pane.stashes_failure->message;
  width.context.search = search_line(pane.search);
  const std::uint16_t natural = app::natural_master_width(width);
  return {std::move(rows), natural, app::context_header_lines(snapshot.context)};
}

FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size, const ListMeasures& measures) {
  const auto& view = snapshot.view;
  const auto shown = [](const auto& search) { return search.input_active || !search.query.empty(); };
  app::LayoutInputs inputs;
  inputs.route = shown_route(snapshot);
  inputs.changes_header_lines = shown(view.changes_pane.search) ? 1 : 0;
  inputs.history_header_lines = shown(view.history_pane.search) ? 1 : 0;
  inputs.context_header_lines = measures.context_header_lines;
  inputs.context_search_lines = shown(view.context_pane.search) ? 1 : 0;
  inputs.natural_master_width = measures.natural_width;
  inputs.split_override = view.master_width_override;
  inputs.preview_focused = view.focused_pane == Pane::Preview;
  return {app::split_pane_rects(size.width, size.height, inputs), measures.changes_rows, measures.natural_width};
}

FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size) {
  return frame_inputs(snapshot, size, measure_lists(snapshot, size.height));
}

}  // namespace ovix::ui
