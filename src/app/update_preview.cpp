// What the Preview asks to be prepared for the selection of its source, and asking for it.
#include <utility>

#include "app/app.hpp"
#include "git/path_order.hpp"
#include "model/path_tree/build_rows.hpp"

namespace ovix::app {

namespace {

using git::diff::DiffTarget;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;

// The status entries the Changes cursor stands for: the file's own entry, or every entry below
// the folder, with whether any of them changed in the index and in the working tree (a
// conflict counts as the working tree).
struct Cover {
  // Points into the status_map of the context it was built from, so it is valid only while that
  // context is alive.
  git::status::StatusMap::const_iterator first;
  std::size_t count = 0;
  bool index = false;
  bool worktree = false;
};

// Relies on the map's path order, in which the entries below a folder follow one another, so a
// start and a count describe them all. With a/x, a/y and b changed, folder `a` starts at a/x with
// a count of 2. A cursor that matches no entry gives a count of 0 and both flags false.
Cover changes_cover(const model::RepositoryContext& context, const RepositoryMemo* memo, const TreeRow& cursor) {
  const auto& map = context.status_map;
  Cover cover{map.end()};
  auto fold = [&](const git::status::StatusEntry& entry) {
    cover.index = cover.index || entry.index_code.has_value();
    cover.worktree = cover.worktree || entry.worktree_code.has_value() || entry.is_conflicted();
  };
  if (cursor.kind == RowKind::File) {
    if (auto found = map.find(cursor.path); found != map.end()) {
      // This assignment resets both flags, so it has to come before fold sets them.
      cover = {found, 1};
      fold(found->second);
    }
    return cover;
  }
  const std::string_view folder = cursor.path.native();
  auto entry = map.lower_bound(cursor.path);
  if (entry != map.end() && git::paths_equal(entry->first.native(), folder)) ++entry;  // not below itself
  cover.first = entry;
  // The memo of this context counts the entries and the folder map sums them up: no walk.
  const auto row = memo != nullptr && memo->repository.ready() == &context ? memo->row_position(cursor) : std::nullopt;
  // The memo counts only if it was built from this very context object, compared by address;
  // otherwise its row numbers could belong to another tree and the loop below does the counting.
  if (row) {
    cover.count = memo->tree_covered[*row];
    const auto summary = context.folder_map.find(cursor.path);
    if (cover.count > 0 && summary != context.folder_map.end()) {
      cover.index = summary->second.index != model::kSideUnchanged;
      cover.worktree = summary->second.worktree != model::kSideUnchanged || summary->second.conflicted;
    }
    return cover;
  }
  // Stops at the first entry outside the folder, without visiting the rest of the map.
  for (; entry != map.end() && git::is_below(folder, entry->first.native()); ++entry) {
    ++cover.count;
    fold(entry->second);
  }
  return cover;
}

// The Changes cursor's paths and target: the index side when only it changed or the staged side
// is asked for, else the working tree; nothing when the covered entries changed on neither.
std::optional<PreviewPlan::Covered> changes_request(const std::shared_ptr<const model::RepositoryContext>& context,
                                                    const RepositoryMemo* memo, const ChangesPane& pane,
                                                    bool staged_side, git::diff::DiffRequest& request) {
  if (!pane.cursor) return std::nullopt;
  const Cover cover = changes_cover(*context, memo, *pane.cursor);
  // With both sides changed, staged_side decides between them. If only one side changed, that side
  // is shown whatever staged_side says, so asking for the staged side of an unstaged file still
  // gives the working tree.
  if (cover.index && (staged_side || !cover.worktree)) {
    request.target = {DiffTarget::Index{}};
  } else if (cover.worktree) {
    request.target = {DiffTarget::Worktree{}};
  } else {
    return std::nullopt;
  }
  const bool folder = pane.cursor->kind == RowKind::Folder;
  // Carrying the context's shared pointer next to the iterator keeps the map alive for as long as
  // the plan exists. The folder path stays empty for a file. No paths are written into the request
  // here.
  return PreviewPlan::Covered{context, cover.first, cover.count,
                              folder ? std::filesystem::path(pane.cursor->path.native()) : std::filesystem::path()};
}

std::optional<git::diff::DiffRequest> history_request(const HistoryPane& pane,
                                                      const git::history::ChangedPaths* files) {
  if (!pane.selected_commit) return std::nullopt;
  const std::string& selected = *pane.selected_commit;
  git::diff::DiffRequest request;
  // While the loaded list belongs to another commit, the file cursor is ignored and the request
  // covers the whole commit.
  if (pane.file_cursor && files != nullptr && files->commit == selected) {
    request.paths = model::path_tree::paths_for_row_flagged(files->paths, *pane.file_cursor);
  }
  // An anchor equal to the selected commit is treated as no range, so extending a range back to
  // its start shows that commit's own diff.
  if (pane.range_anchor && *pane.range_anchor != selected) {
    request.target = {DiffTarget::Range{*pane.range_anchor, selected}};
  } else {
    request.target = {DiffTarget::Commit{selected}};
  }
  return request;
}

// Looks the selected name or key up again in the current lists, so a branch, tag or stash that has
// gone yields no request instead of a diff of something old.
std::optional<git::diff::DiffRequest> context_request(const App& app) {
  const auto selection = App::selection_identity(app.view.context_pane);
  if (!selection) return std::nullopt;
  using S = ContextSelection;
  git::diff::DiffRequest request;
  if (const auto* branch = std::get_if<S::Branch>(&selection->value)) {
    for (const auto& b : app.branches) {
      if (b.full_name != branch->name) continue;
      request.target = {DiffTarget::Commit{b.id}};
      return request;
    }
    return std::nullopt;
  }
  if (const auto* tag = std::get_if<S::Tag>(&selection->value)) {
    for (const auto& t : app.tags) {
      if (t.full_name != tag->name) continue;
      request.target = {DiffTarget::Commit{t.target}};
      return request;
    }
    return std::nullopt;
  }
  // Both pointers lead into `selection`, which lives until the function returns.
  const git::stash::StashKey* key = nullptr;
  const model::path_tree::TreeRow* row = nullptr;
  if (const auto* stash = std::get_if<S::Stash>(&selection->value)) key = &stash->key;
  if (const auto* file = std::get_if<S::StashFile>(&selection->value)) {
    key = &file->key;
    row = &file->row;
  }
  if (key == nullptr) return std::nullopt;  // a remote has no diff
  for (const auto& entry : app.stashes) {
    if (entry.key != *key) continue;
    request.target = {DiffTarget::Stash{entry.key, entry.first_parent}};
    // For the stash row itself the paths stay empty; only a file or folder row narrows them.
    if (row != nullptr) request.paths = model::path_tree::paths_for_row(entry.paths, *row);
    return request;
  }
  return std::nullopt;
}

}  // namespace

// Changes no state, so callers can take a plan before and after an action and compare the two, as
// pane_commands_action does to decide whether a new diff is needed.
std::optional<PreviewPlan> App::preview_plan() const {
  const auto* ready = std::get_if<RepositoryContextState::Ready>(&repository.value);
  if (ready == nullptr || !ready->context->worktree_root()) return std::nullopt;
  const auto& context = *ready->context;
  std::optional<git::diff::DiffRequest> request;
  std::optional<PreviewPlan::Covered> covered;
  switch (view.preview_pane.source) {
    case PreviewSource::Changes:
      // changes_request fills the request in place, so it must exist first; it is dropped again if
      // the cursor covers no change.
      request.emplace();
      covered = changes_request(ready->context, repository_memo.get(), view.changes_pane, view.preview_pane.staged_side,
                                *request);
      if (!covered) request.reset();
      break;
    case PreviewSource::History:
      request = history_request(view.history_pane, commit_files.get());
      break;
    case PreviewSource::Context:
      request = context_request(*this);
      break;
  }
  if (!request) return std::nullopt;
  const auto& preferences = view.preview_pane.preferences;
  request->context_lines = 3;
  request->ignore_whitespace = preferences.whitespace == config::WhitespaceMode::IgnoreAllSpace;
  return PreviewPlan{{*context.worktree_root(), std::move(*request), context.generation, preferences.layout,
                      preferences.scope, context.held_back},
                     std::move(covered)};
}

std::optional<PreviewRequest> App::preview_request() const {
  auto plan = preview_plan();
  if (!plan) return std::nullopt;
  return plan->listed();
}

void App::request_preview(Effects& effects) {
  auto& preview = view.preview_pane;
  auto plan = preview_plan();
  // The old diff goes at once, so until a new one is set select_hunk finds no presentation and
  // ignores clicks.
  preview.presentation.reset();
  preview.error.reset();
  if (!plan) {
    preview.loading = false;
    preview.hunk_cursor.reset();
    // With nothing to show, a diff still being prepared is called off and loading ends here, as no
    // new one is asked for.
    push_effect(effects, {Effect::CancelDiff{}});
    return;
  }
  // Raised before the effect is built, so each request carries its own id and can be told apart
  // from the one before.
  ++diff_request_id;
  preview.loading = true;
  preview.search.matches.clear();
  preview.search.current_match.reset();
  // Only the vertical offset returns to the top; the horizontal one is kept.
  view.scroll_offsets[Pane::Preview].vertical = 0;
  push_effect(effects, {Effect::PrepareDiff{worktree_path, std::move(plan->request), diff_request_id,
                                            std::move(plan->covered)}});
}

void App::scroll_to(Pane pane, ScrollAxis axis, std::uint16_t offset) {
  clear_key_state();
  auto& entry = view.scroll_offsets[pane];
  (axis == ScrollAxis::Vertical ? entry.vertical : entry.horizontal) = offset;
}

}  // namespace ovix::app
