// Clicks on rows: each names its item by identity, never by screen position. An item that has
// gone since the frame was drawn changes nothing; a click that changes nothing visible reports
// false, so no redraw follows.
#include <algorithm>

#include "app/actionable_hunk.hpp"
#include "app/app.hpp"
#include "app/context_rows.hpp"
#include "model/path_tree/build_rows.hpp"

namespace ovix::app {

namespace {

// Turns a click into a new cursor, selection, focus and preview source. The methods look the
// target up in the loaded state and return early if it is missing, compare the old state with the
// click before overwriting it, and scroll the row into view last. Focus and source are set
// together for rows, because preview_plan chooses what to diff by the source alone. Hunks differ:
// they live inside the diff already shown, so select_hunk leaves the source as it is.
constexpr std::string_view kStaleHunk = "That hunk is review-only or stale; refresh the exact diff before mutation.";

// Walks the loaded entries one by one, so a commit that is not among them counts as gone.
bool in_history(const model::history::HistoryModel& history, std::string_view id) {
  return std::ranges::any_of(*history.entries, [&](const auto& entry) { return entry->commit->id == id; });
}

// A branch, tag or remote row: the tab, the focus and the source follow the click.
bool select_named(App& app, ContextTab tab, std::optional<std::string>& selected, const std::string& name) {
  auto& view = app.view;
  auto& pane = view.context_pane;
  // `selected` refers to a field of this same pane, so the comparison has to come before the
  // writes below.
  const bool changed = selected != name || pane.tab != tab || view.focused_pane != Pane::Context ||
                       view.preview_pane.source != PreviewSource::Context;
  pane.tab = tab;
  selected = name;
  view.focused_pane = Pane::Context;
  view.preview_pane.source = PreviewSource::Context;
  // Needs the new tab and selection in place, since it finds the row through the pane's current
  // selection.
  app.keep_cursor_visible();
  return changed;
}

}  // namespace

bool App::select_change(SelectionMode mode, const model::path_tree::TreeRow& row) {
  const auto* context = repository.ready();
  if (context == nullptr || !context->contains(row)) return false;
  auto& pane = view.changes_pane;
  const auto old_cursor = pane.cursor;
  // Read before focus and source are overwritten, or it would be true for every click.
  const bool was_here = view.focused_pane == Pane::Changes && view.preview_pane.source == PreviewSource::Changes;
  view.focused_pane = Pane::Changes;
  view.preview_pane.source = PreviewSource::Changes;

  bool changed = true;
  // A plain click on the cursor row matters only if it narrows the selection or brings the focus
  // back. With two rows selected the first such click reports true; repeating it leaves one
  // selected row and reports false.
  if (old_cursor == row && mode == SelectionMode::Single) {
    changed = pane.selection.selected.size() != 1 || !was_here;
  }
  pane.cursor = row;
  switch (mode) {
    case SelectionMode::Single: pane.selection = {row, {row}, false}; break;
    case SelectionMode::Range:
      // The cursor already holds the clicked row, so the range starts from the saved one. An
      // anchor that exists is kept, which lets repeated range clicks grow or shrink from the same
      // start.
      if (!pane.selection.anchor) pane.selection.anchor = old_cursor.value_or(row);
      extend_changes_range();
      break;
    case SelectionMode::Toggle:
      // With nothing selected yet, the row under the old cursor joins first, so that toggling a
      // second row adds to it instead of replacing it.
      if (old_cursor && pane.selection.selected.empty()) {
        pane.selection.selected.insert(*old_cursor);
        pane.selection.anchor = *old_cursor;
      }
      toggle_selection_key(row);
      break;
  }
  changes_offset();
  return changed;
}

bool App::select_hunk(SelectionMode mode, std::uint64_t hunk) {
  auto& preview = view.preview_pane;
  if (!preview.presentation) return false;
  // The refusal returns true although nothing was selected, because the new status text needs a
  // redraw.
  if (!hunk_is_actionable(preview.presentation, hunk)) {
    view.status = std::string(kStaleHunk);
    return true;
  }
  view.focused_pane = Pane::Preview;
  const auto old_cursor = preview.hunk_cursor;
  preview.hunk_cursor = hunk;
  switch (mode) {
    case SelectionMode::Single:
      preview.visual = false;
      preview.visual_anchor = hunk;
      preview.selected_hunks = {hunk};
      break;
    case SelectionMode::Range:
      // Falls back to the hunk that was under the cursor before this click, or to the clicked hunk
      // if there was none.
      if (!preview.visual_anchor) preview.visual_anchor = old_cursor.value_or(hunk);
      extend_hunk_range();
      break;
    case SelectionMode::Toggle:
      // With the cursor on hunk 5 and nothing selected, toggling 7 gives {5, 7} with the anchor on
      // 5. Toggling 5 instead inserts it here and the erase below removes it again, leaving the
      // set empty.
      if (preview.selected_hunks.empty() && old_cursor) {
        preview.selected_hunks.insert(*old_cursor);
        preview.visual_anchor = *old_cursor;
      } else if (!preview.visual_anchor) {
        preview.visual_anchor = hunk;
      }
      preview.visual = false;
      if (!preview.selected_hunks.erase(hunk)) preview.selected_hunks.insert(hunk);
      break;
  }
  return true;
}

bool App::select_commit(bool extend, const std::string& commit) {
  if (!in_history(history, commit)) return false;
  auto& pane = view.history_pane;
  const auto old_selected = pane.selected_commit;
  const auto old_file = pane.file_cursor;
  const auto old_anchor = pane.range_anchor;
  const Pane old_focus = view.focused_pane;
  const PreviewSource old_source = view.preview_pane.source;

  // With C3 selected, extending to C7 sets the anchor to C3, and extending again to C9 keeps it
  // there. history_request then diffs the range from C3 to C9. A plain click drops the anchor and
  // returns to a single commit.
  if (!extend) {
    pane.range_anchor.reset();
  } else if (!pane.range_anchor) {
    // Must run before selected_commit is overwritten, or the anchor would be the clicked commit
    // itself.
    pane.range_anchor = pane.selected_commit.value_or(commit);
  }
  pane.selected_commit = commit;
  // The file cursor names a row in the previous commit's file list, so it does not carry over.
  pane.file_cursor.reset();
  view.focused_pane = Pane::History;
  view.preview_pane.source = PreviewSource::History;
  history_offset();
  return old_selected != pane.selected_commit || old_file != pane.file_cursor || old_anchor != pane.range_anchor ||
         old_focus != view.focused_pane || old_source != view.preview_pane.source;
}

bool App::select_commit_file(const std::string& commit, const model::path_tree::TreeRow& row) {
  auto& pane = view.history_pane;
  // commit_files holds one commit's list at a time; it must be the expanded commit's, or the row
  // would be checked against the wrong files.
  if (pane.expanded_commit != commit || !commit_files || commit_files->commit != commit) return false;
  if (!row.is_in(model::path_tree::build_rows(commit_files->paths, true))) return false;
  const bool same = pane.selected_commit == commit && pane.file_cursor == row && view.focused_pane == Pane::History &&
                    view.preview_pane.source == PreviewSource::History;
  pane.selected_commit = commit;
  pane.file_cursor = row;
  // Without an anchor, history_request shows the file's change in this one commit, not across a
  // range.
  pane.range_anchor.reset();
  view.focused_pane = Pane::History;
  view.preview_pane.source = PreviewSource::History;
  history_offset();
  return !same;
}

bool App::select_branch(const std::string& name) {
  if (std::ranges::find(branches, name, &git::BranchRef::full_name) == branches.end()) return false;
  return select_named(*this, ContextTab::Branches, view.context_pane.selected_branch, name);
}

bool App::select_tag(const std::string& name) {
  if (std::ranges::find(tags, name, &git::TagRef::full_name) == tags.end()) return false;
  return select_named(*this, ContextTab::Tags, view.context_pane.selected_tag, name);
}

bool App::select_remote_entry(const std::string& name) {
  if (std::ranges::find(remotes.remotes, name, &git::remote::RemoteEntry::key) == remotes.remotes.end()) return false;
  return select_named(*this, ContextTab::Remotes, view.context_pane.selected_remote, name);
}

bool App::select_stash(const git::stash::StashKey& stash) {
  if (std::ranges::find(stashes, stash, &git::stash::StashEntry::key) == stashes.end()) return false;
  auto& pane = view.context_pane;
  const bool changed = pane.selected_stash != stash || pane.file_cursor.has_value() || pane.tab != ContextTab::Stashes ||
                       view.focused_pane != Pane::Context || view.preview_pane.source != PreviewSource::Context;
  pane.tab = ContextTab::Stashes;
  pane.selected_stash = stash;
  // Clicking the stash row selects the stash as a whole, so a file chosen inside it earlier is let
  // go.
  pane.file_cursor.reset();
  view.focused_pane = Pane::Context;
  view.preview_pane.source = PreviewSource::Context;
  keep_cursor_visible();
  return changed;
}

bool App::select_stash_file(const git::stash::StashKey& stash, const model::path_tree::TreeRow& row) {
  const auto entry = std::ranges::find(stashes, stash, &git::stash::StashEntry::key);
  auto& pane = view.context_pane;
  // The end check comes first because the last test dereferences `entry`. A collapsed stash shows
  // no file rows, so a click on one is out of date.
  if (entry == stashes.end() || !pane.expanded_stashes.contains(stash) || !row.is_in(stash_file_rows(*entry))) {
    return false;
  }
  const bool same = pane.selected_stash == stash && pane.file_cursor == row && pane.tab == ContextTab::Stashes &&
                    view.focused_pane == Pane::Context && view.preview_pane.source == PreviewSource::Context;
  pane.tab = ContextTab::Stashes;
  pane.selected_stash = stash;
  pane.file_cursor = row;
  view.focused_pane = Pane::Context;
  view.preview_pane.source = PreviewSource::Context;
  keep_cursor_visible();
  return !same;
}

}  // namespace ovix::app
