// Enter, h and l: activating the selection, folding a commit's or a stash's files; the rows the
// two pickers can be clicked on.
#include <algorithm>

#include "app/app.hpp"

namespace ovix::app {

// Only one commit is open at a time: opening another replaces expanded_commit, and calling this
// for the open one closes it. A commit outside the loaded history entries is refused before any
// state changes. The plan and the selection are read first, because the comparisons at the end
// need them as they were.
Effects App::toggle_commit_files(const std::string& commit) {
  if (std::ranges::none_of(*history.entries, [&](const auto& entry) { return entry->commit->id == commit; })) {
    return {};
  }
  const auto request_before = preview_plan();
  const auto selected_before = view.history_pane.selected_commit;
  auto& pane = view.history_pane;
  pane.selected_commit = commit;
  pane.file_cursor.reset();
  pane.range_anchor.reset();
  view.focused_pane = Pane::History;
  view.preview_pane.source = PreviewSource::History;

  Effects effects{{Effect::Redraw{}}};
  if (pane.expanded_commit == commit) {
    pane.expanded_commit.reset();
    pane.files_loading = false;
    pane.files_failure.reset();
  } else {
    pane.expanded_commit = commit;
    pane.files_failure.reset();
    // The files of another commit are of no use any more; those of this one are kept.
    if (!commit_files || commit_files->commit != commit) {
      // With A's files held, opening B drops them and requests B's. Closing B keeps what has been
      // loaded, so opening it again finds the same commit and sends no request.
      commit_files.reset();
      request_commit_files(commit, effects);
    }
  }
  history_offset();
  if (!preview_plan_eq(request_before, preview_plan())) request_preview(effects);
  // Folding the commit that was already selected leaves its details alone; only a move to another
  // commit asks for new ones.
  if (!selected_before || selected_before != pane.selected_commit) request_commit_details(effects);
  return effects;
}

// Returns false, with nothing changed, for a stash that is not in the list. Unlike commits,
// several stashes can be open at once, since the open ones are kept in a set.
bool App::toggle_stash_files(const git::stash::StashKey& stash) {
  if (std::ranges::find(stashes, stash, &git::stash::StashEntry::key) == stashes.end()) return false;
  auto& pane = view.context_pane;
  pane.tab = ContextTab::Stashes;
  pane.selected_stash = stash;
  pane.file_cursor.reset();
  view.focused_pane = Pane::Context;
  view.preview_pane.source = PreviewSource::Context;
  // The erase doubles as the test: it removes an open stash, and a count of zero means the stash
  // was closed and has to be inserted.
  if (!pane.expanded_stashes.erase(stash)) pane.expanded_stashes.insert(stash);
  keep_cursor_visible();
  return true;
}

// True only when the highlight moves, so a click on the row already selected gives false, as does
// an unknown name or a closed picker.
bool App::choose_remote_row(const std::string& name) {
  if (!view.remote_picker) return false;
  auto& picker = *view.remote_picker;
  const auto found = std::ranges::find(picker.names, name);
  if (found == picker.names.end()) return false;
  const auto index = static_cast<std::size_t>(found - picker.names.begin());
  const bool changed = picker.selected != index;
  picker.selected = index;
  return changed;
}

// The index refers to the filtered rows in visible, not to every destination. Remote and ref must
// both match, because two remotes can offer the same ref.
bool App::choose_push_destination_row(const std::string& remote, const std::string& branch) {
  if (!view.push_picker) return false;
  auto& picker = *view.push_picker;
  const auto found = std::ranges::find_if(
      picker.visible, [&](const PushDestination& d) { return d.remote == remote && d.destination_ref == branch; });
  if (found == picker.visible.end()) return false;
  const auto index = static_cast<std::size_t>(found - picker.visible.begin());
  const bool changed = picker.selected != index;
  picker.selected = index;
  return changed;
}

// Returns whether anything changed. It only moves the focus and the preview source; no effect is
// issued here, so loading the preview is up to the caller.
bool App::activate() {
  switch (view.focused_pane) {
    case Pane::Changes: {
      const auto& cursor = view.changes_pane.cursor;
      if (!cursor) return false;
      if (cursor->kind == model::path_tree::RowKind::Folder) {
        auto& collapsed = view.changes_pane.collapsed;
        if (!collapsed.erase(cursor->path)) collapsed.insert(cursor->path);
        // The memo's rows depend on the collapsed set, so they are brought up to date before the
        // search matches are looked up again.
        refresh_memo();
        refresh_changes_matches();
        return true;
      }
      view.preview_pane.source = PreviewSource::Changes;
      view.focused_pane = Pane::Preview;
      return true;
    }
    case Pane::History:
      view.preview_pane.source = PreviewSource::History;
      view.focused_pane = Pane::Preview;
      return true;
    case Pane::Preview:
    case Pane::Context: return false;
  }
  return false;
}

// Left closes an open commit or stash and right opens a closed one, but only with the cursor on
// its own row. On a file row, or when the row is already in the wanted state, the key moves
// between panes instead.
Effects App::collapse_or_expand(Direction direction) {
  clear_key_state();
  const bool left = direction == Direction::Left;
  const bool right = direction == Direction::Right;
  if (view.focused_pane == Pane::History && !view.history_pane.file_cursor && view.history_pane.selected_commit) {
    const auto& pane = view.history_pane;
    const bool expanded = pane.expanded_commit == pane.selected_commit;
    if ((expanded && left) || (!expanded && right)) return toggle_commit_files(*pane.selected_commit);
  }
  if (view.focused_pane == Pane::Context && view.context_pane.tab == ContextTab::Stashes &&
      !view.context_pane.file_cursor && view.context_pane.selected_stash) {
    const auto stash = *view.context_pane.selected_stash;
    const bool expanded = view.context_pane.expanded_stashes.contains(stash);
    if ((expanded && left) || (!expanded && right)) {
      toggle_stash_files(stash);
      return {{Effect::Redraw{}}};
    }
  }
  return navigate_pane(direction);
}

}  // namespace ovix::app
