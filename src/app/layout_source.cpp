/*
 * Turns a LayoutSource into the inputs of a frame layout. layout_inputs finds the focused route,
 * gathers what the width measure reads into a NaturalWidthInputs, and then derives the header line
 * counts and the natural width from that same struct. The view, repository and history pointers
 * must be set, since they are read without a check; the memos may be null.
 */
#include "app/layout_source.hpp"

#include "app/context_summary.hpp"
#include "app/natural_width.hpp"

namespace ovix::app {

namespace {

template <typename Match>
SearchLineState search_line(const PaneSearch<Match>& search) {
  // The match count is taken from the search's own list, so it is current for this call only.
  return {search.query, search.current_match, search.matches.size(), search.input_active};
}

// A search line takes one row of its pane while shown, so this count is also what the list loses
// in height.
std::uint16_t line_count(const SearchLineState& search) { return search.shown() ? 1 : 0; }

}  // namespace

Route focused_route(const ViewState& view) {
  const ContextTab tab = view.context_pane.tab;
  switch (view.focused_pane) {
    case Pane::Changes: return Route::Changes;
    case Pane::History: return Route::History;
    case Pane::Context: return context_route(tab);
    // The Preview has no route of its own; leaving this switch leads to the one on its source.
    case Pane::Preview: break;
  }
  switch (view.preview_pane.source) {
    case PreviewSource::Changes: return Route::Changes;
    case PreviewSource::History: return Route::History;
    case PreviewSource::Context: break;
  }
  return context_route(tab);
}

LayoutInputs layout_inputs(const LayoutSource& source, std::uint16_t terminal_height) {
  const ViewState& view = *source.view;
  const auto& collapsed = view.changes_pane.collapsed;
  // A memo built from another repository state or another set of collapsed folders is treated as
  // absent, so stale rows are not measured.
  const RepositoryMemo* memo =
      source.memo != nullptr && source.memo->built_from(*source.repository, collapsed) ? source.memo : nullptr;

  NaturalWidthInputs width;
  width.route = focused_route(view);
  width.terminal_height = terminal_height;
  width.refresh_running = source.refresh_running;
  width.repository = source.repository;
  width.memo = memo;
  width.trees = source.trees;
  width.lists = source.lists;

  // Without a memo of these inputs the tree rows are made here; they must outlive the measure.
  std::shared_ptr<const RepositoryMemo> fresh;
  // Only the Changes route needs the tree rows, and width.changes.tree_rows is not filled here, so
  // without this memo its measure would find no rows. The other routes skip the cost of building
  // one.
  if (memo == nullptr && width.route == Route::Changes) {
    fresh = build_repository_memo(*source.repository, collapsed);
    width.memo = fresh.get();
  }
  width.changes.collapsed = &collapsed;
  width.changes.search = search_line(view.changes_pane.search);

  const auto& history = view.history_pane;
  // The raw pointer is borrowed from the history model, which must outlive the measure; it may be
  // null, which counts as no commits.
  width.history.entries = source.history->entries.get();
  width.history.capped = source.history->capped;
  width.history.page_loading = history.page_loading;
  if (history.page_failure) width.history.page_failure = history.page_failure->message;
  if (history.expanded_commit) width.history.expanded_commit = *history.expanded_commit;
  width.history.commit_files = source.commit_files;
  width.history.search = search_line(history.search);

  const auto& context = view.context_pane;
  width.context.branches = source.branches;
  width.context.tags = source.tags;
  width.context.remotes = source.remotes;
  width.context.upstream = source.upstream;
  width.context.stashes = source.stashes;
  width.context.expanded_stashes = &context.expanded_stashes;
  if (context.refs_failure) width.context.refs_failure = context.refs_failure->message;
  if (context.remotes_failure) width.context.remotes_failure = context.remotes_failure->message;
  if (context.stashes_failure) width.context.stashes_failure = context.stashes_failure->message;
  width.context.search = search_line(context.search);

  LayoutInputs inputs;
  inputs.route = width.route;
  inputs.changes_header_lines = line_count(width.changes.search);
  inputs.history_header_lines = line_count(width.history.search);
  // width.memo may be the fresh one made above; without either, the lines are counted from the
  // repository state.
  inputs.context_header_lines =
      width.memo != nullptr ? width.memo->context_header_lines : context_header_lines(*source.repository);
  inputs.context_search_lines = line_count(width.context.search);
  // This must follow all the assignments to width above, as it reads the whole struct.
  inputs.natural_master_width = natural_master_width(width);
  inputs.split_override = view.master_width_override;
  inputs.preview_focused = view.focused_pane == Pane::Preview;
  return inputs;
}

}  // namespace ovix::app
