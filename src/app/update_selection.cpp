// The marked sets: Changes rows and Preview hunks one at a time or as a visual range, the History
// range anchor, and the text the copy command takes from the focused selection.
#include <algorithm>

#include "app/actionable_hunk.hpp"
#include "app/app.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

constexpr std::string_view kVisualRefused = "Visual hunk selection requires an exact actionable hunk.";

// Erase returns how many members it removed, so one call both tests and removes: toggling 5 in {2,
// 5} leaves {2}, and toggling it again restores {2, 5}.
template <typename T, typename Less>
void toggle_member(std::set<T, Less>& set, const T& value) {
  if (!set.erase(value)) set.insert(value);
}

// Bytes that are not valid UTF-8 are replaced, so the text suits display and copying but may not
// lead back to the file.
std::string path_text(const git::RepoPath& path) { return platform::lossy_utf8(path.native()); }

std::string_view target_word(git::diff::DiffTarget::Kind kind) {
  using K = git::diff::DiffTarget::Kind;
  switch (kind) {
    case K::Worktree: return "worktree";
    case K::Index: return "index";
    case K::Commit: return "commit";
    case K::Range: return "range";
    case K::Stash: return "stash";
  }
  return "worktree";
}

}  // namespace

// Ends visual mode but keeps the rows it marked, so a range can be adjusted row by row. The anchor
// is set when there is none and stays even if its row is unmarked again.
void App::toggle_selection_key(const model::path_tree::TreeRow& row) {
  auto& selection = view.changes_pane.selection;
  selection.visual = false;
  if (!selection.anchor) selection.anchor = row;
  toggle_member(selection.selected, row);
}

bool App::toggle_selection_item() {
  switch (view.focused_pane) {
    case Pane::Changes:
      if (!view.changes_pane.cursor) return false;
      toggle_selection_key(*view.changes_pane.cursor);
      return true;
    case Pane::Preview: {
      auto& preview = view.preview_pane;
      // A hunk that is not actionable is refused without a message, whereas
      // toggle_visual_selection explains the refusal in the status.
      if (!preview.hunk_cursor || !hunk_is_actionable(preview.presentation, *preview.hunk_cursor)) return false;
      preview.visual = false;
      if (!preview.visual_anchor) preview.visual_anchor = *preview.hunk_cursor;
      toggle_member(preview.selected_hunks, *preview.hunk_cursor);
      return true;
    }
    case Pane::History:
    case Pane::Context: return false;
  }
  return false;
}

bool App::toggle_visual_selection() {
  switch (view.focused_pane) {
    case Pane::Changes: {
      auto& pane = view.changes_pane;
      if (!pane.cursor) return false;
      if (pane.selection.visual) {
        // Leaving visual mode keeps the marked rows for the next command.
        pane.selection.visual = false;
      } else {
        // Entering it discards earlier marks: the cursor row becomes both the anchor and the sole
        // member.
        pane.selection = {*pane.cursor, {*pane.cursor}, true};
      }
      return true;
    }
    case Pane::Preview: {
      auto& preview = view.preview_pane;
      if (!preview.hunk_cursor) return false;
      // Tested before the visual flag, so visual mode cannot be left from such a hunk either. The
      // result is true because the status has changed.
      if (!hunk_is_actionable(preview.presentation, *preview.hunk_cursor)) {
        view.status = std::string(kVisualRefused);
        return true;
      }
      if (preview.visual) {
        preview.visual = false;
      } else {
        preview.visual = true;
        preview.visual_anchor = *preview.hunk_cursor;
        preview.selected_hunks = {*preview.hunk_cursor};
      }
      return true;
    }
    case Pane::History: {
      auto& pane = view.history_pane;
      if (!pane.selected_commit) return false;
      if (pane.range_anchor) {
        // History keeps a single anchor commit instead of a set, and a second call drops it
        // wherever the selection has moved to.
        pane.range_anchor.reset();
      } else {
        pane.range_anchor = pane.selected_commit;
      }
      return true;
    }
    case Pane::Context: return false;
  }
  return false;
}

std::optional<std::string> App::selection_clipboard_text() const {
  switch (view.focused_pane) {
    case Pane::Preview: {
      const auto& preview = view.preview_pane;
      // The hunk's index is copied, not its lines: cursor 3 gives "diff-hunk:3". Without a hunk
      // cursor the word for the diff's target is used.
      if (preview.hunk_cursor) return "diff-hunk:" + std::to_string(*preview.hunk_cursor);
      if (preview.presentation && preview.presentation->diff) {
        return std::string(target_word(preview.presentation->diff->diff.request.target.kind()));
      }
      return std::nullopt;
    }
    case Pane::History: {
      const auto& pane = view.history_pane;
      // A file under the cursor is more specific than its commit, so it comes first. Otherwise the
      // result is the selected commit, or nothing when none is selected.
      if (pane.file_cursor) return path_text(pane.file_cursor->path);
      return pane.selected_commit;
    }
    case Pane::Context: {
      const auto identity = selection_identity(view.context_pane);
      if (!identity) return std::nullopt;
      using S = ContextSelection;
      if (const auto* branch = std::get_if<S::Branch>(&identity->value)) {
        // The short name a user types; the full ref name only when Git gave no short one.
        const auto found = std::ranges::find(branches, branch->name, &git::BranchRef::full_name);
        // The identity's own name also serves when the branch is no longer in the list, and the
        // end test has to come before the entry is read.
        return found != branches.end() && !found->name.empty() ? found->name : branch->name;
      }
      if (const auto* tag = std::get_if<S::Tag>(&identity->value)) {
        const auto found = std::ranges::find(tags, tag->name, &git::TagRef::full_name);
        return found != tags.end() && !found->name.empty() ? found->name : tag->name;
      }
      if (const auto* remote = std::get_if<S::Remote>(&identity->value)) return remote->name;
      if (const auto* stash = std::get_if<S::Stash>(&identity->value)) return stash->key.id;
      // StashFile is the one kind left. A new kind of selection needs its own branch above, or
      // std::get throws here.
      return path_text(std::get<S::StashFile>(identity->value).row.path);
    }
    case Pane::Changes:
      // Copies the cursor row's path alone, even when several rows are marked.
      if (!view.changes_pane.cursor) return std::nullopt;
      return path_text(view.changes_pane.cursor->path);
  }
  return std::nullopt;
}

}  // namespace ovix::app
