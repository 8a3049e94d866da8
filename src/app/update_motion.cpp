// The motion keys, repeated by the count: whatever holds the keyboard takes them (a picker, a
// dialog, a failure text), else the focused pane moves its cursor or scrolls.
#include <algorithm>
#include <optional>

#include "app/app.hpp"
#include "app/history_items.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

namespace {

using M = MotionKind;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;

// A chooser's selected index over `length` entries; nothing moves in an empty chooser.
void move_chooser(std::size_t& selected, std::size_t length, MotionKind m, std::uint16_t n) {
  // Without this return, last would wrap round to the largest index.
  if (length == 0) return;
  const std::size_t last = length - 1;
  switch (m) {
    case M::Up:
    // The comparison comes before the subtraction because the index is unsigned: from 2 with a
    // count of 5 it gives 0 rather than wrapping.
    case M::Left: selected = selected > n ? selected - n : 0; break;
    case M::Down:
    case M::Right: selected = std::min(last, selected + n); break;
    case M::Top:
    case M::ScreenTop:
    // Choosers have no pages: page up and page down go to the ends, whatever the count.
    case M::PageUp: selected = 0; break;
    case M::Bottom:
    case M::ScreenBottom:
    case M::PageDown: selected = last; break;
    case M::ScreenMiddle: selected = last / 2; break;
  }
}

// n pages of `page` rows as one 16-bit step; a product beyond 16 bits saturates.
std::uint16_t pages(std::uint16_t n, std::uint16_t page) { return tui::clamp_u16(std::uint64_t{n} * page); }

// Where screen middle takes a scrolled text: five lines on (a dialog's text), or to the middle
// of the whole range (a pane without rows).
enum class Middle : std::uint8_t { FiveDown, Half };

// A vertical text scroll with pages of `page` lines; left and right are the caller's.
void scroll_text(std::uint16_t& offset, MotionKind m, std::uint16_t n, std::uint16_t page, Middle middle) {
  switch (m) {
    // Steps saturate at both ends of the 16-bit range, so a large count stops at the limit instead
    // of wrapping.
    case M::Up: offset = tui::sat_sub(offset, n); break;
    case M::Down: offset = tui::sat_add(offset, n); break;
    case M::Left:
    case M::Right: break;
    case M::Top:
    case M::ScreenTop: offset = 0; break;
    case M::Bottom:
    // The text's length is not known here, so bottom is simply the largest offset there is.
    case M::ScreenBottom: offset = tui::kMaxCell; break;
    case M::ScreenMiddle: offset = middle == Middle::FiveDown ? tui::sat_add(offset, 5) : tui::kMaxCell / 2; break;
    case M::PageUp: offset = tui::sat_sub(offset, pages(n, page)); break;
    case M::PageDown: offset = tui::sat_add(offset, pages(n, page)); break;
  }
}

// Left and right on a pane's horizontal offset.
void scroll_sideways(std::uint16_t& offset, MotionKind m, std::uint16_t n) {
  // Any other motion leaves the offset alone, so callers can pass every motion here and to
  // scroll_text without sorting them first.
  if (m == M::Left) offset = tui::sat_sub(offset, n);
  if (m == M::Right) offset = tui::sat_add(offset, n);
}

// The row a vertical motion lands on in a list of last + 1 rows: from row i, with `rows` rows
// shown from row `top`. Left and right are the caller's.
std::optional<std::size_t> list_target(MotionKind m, std::size_t i, std::size_t last, std::uint16_t n,
                                       std::uint16_t rows, std::uint16_t top) {
  // Computed in 64 bits, as a large count times the page height would not fit in 16.
  const std::uint64_t step = std::uint64_t{n} * rows;
  auto capped = [last](std::uint64_t row) { return static_cast<std::size_t>(std::min<std::uint64_t>(last, row)); };
  switch (m) {
    case M::Up: return i > n ? i - n : 0;
    case M::Down: return capped(std::uint64_t{i} + n);
    case M::Left:
    case M::Right: return std::nullopt;
    case M::Top: return 0;
    case M::Bottom: return last;
    case M::ScreenTop: return capped(top);
    // With 10 rows shown from row 20, the middle is row 25 and the bottom row 29; in a list whose
    // last row is 27, the bottom becomes 27.
    case M::ScreenMiddle: return capped(std::uint64_t{top} + rows / 2);
    // Counting at least one row keeps a pane of zero height from giving the row above top.
    case M::ScreenBottom: return capped(std::uint64_t{top} + std::max<std::uint16_t>(rows, 1) - 1);
    case M::PageUp: return i > step ? i - step : 0;
    case M::PageDown: return capped(i + step);
  }
  return std::nullopt;
}

}  // namespace

// The order of the checks decides who gets the key: pickers first, then the confirmation, then a
// failure text, and only then the focused pane.
void App::scroll(MotionKind motion) {
  // The count is read before the key state is cleared, and a value of 0 counts as one step.
  const std::uint16_t n = std::max<std::uint16_t>(view.count_prefix.value, 1);
  clear_key_state();
  if (view.remote_picker) {
    move_chooser(view.remote_picker->selected, view.remote_picker->names.size(), motion, n);
    return;
  }
  if (view.push_picker) {
    move_chooser(view.push_picker->selected, view.push_picker->visible.size(), motion, n);
    return;
  }
  if (view.confirmation) {
    scroll_text(view.confirmation->scroll, motion, n, 10, Middle::FiveDown);
    return;
  }
  if (std::holds_alternative<MutationSlot::Failed>(mutation.value) ||
      std::holds_alternative<SyncSlot::Failed>(sync.value)) {
    scroll_text(view.failure_scroll, motion, n, 10, Middle::FiveDown);
    return;
  }
  switch (view.focused_pane) {
    case Pane::Preview: move_preview(motion, n); return;
    case Pane::History: move_history_cursor(motion, n); return;
    case Pane::Context: move_context_cursor(motion, n); return;
    case Pane::Changes: break;
  }
  if (repository.ready() != nullptr) {
    move_changes_cursor(motion, n);
    return;
  }
  // The pane shows a message: the motion scrolls it.
  auto& offset = view.scroll_offsets[Pane::Changes];
  scroll_sideways(offset.horizontal, motion, n);
  scroll_text(offset.vertical, motion, n, 10, Middle::Half);
}

// Vertical motions move through the visible tree rows; left and right fold folders and ignore the
// count. In visual mode the selected range follows the cursor afterwards.
void App::move_changes_cursor(MotionKind motion, std::uint16_t n) {
  view.preview_pane.source = PreviewSource::Changes;
  auto& pane = view.changes_pane;
  const auto* context = repository.ready();
  refresh_memo();
  if (context == nullptr || repository_memo->tree_rows.empty()) {
    pane.cursor.reset();
    return;
  }
  if (motion == M::Left || motion == M::Right) {
    if (pane.cursor) {
      const TreeRow cursor = *pane.cursor;
      if (motion == M::Right) {
        if (cursor.kind == RowKind::Folder) pane.collapsed.erase(cursor.path);
      } else if (cursor.kind == RowKind::Folder && !pane.collapsed.contains(cursor.path)) {
        pane.collapsed.insert(cursor.path);
      } else {
        // Left on a file or a closed folder goes to the parent: from src/app/x.cpp to src/app,
        // where the next press folds that folder and the one after goes to src. A top-level row
        // has an empty parent path and stays put.
        const TreeRow parent{RowKind::Folder, git::RepoPath(git::parent_path(cursor.path.native()))};
        if (!parent.path.empty() && context->contains(parent)) pane.cursor = parent;
      }
    }
    refresh_memo();
    refresh_changes_matches(false);
  } else {
    const auto& rows = repository_memo->tree_rows;
    const std::size_t i = pane.cursor ? repository_memo->row_position(*pane.cursor).value_or(0) : 0;
    // Counted as at least one row, so that a page motion still moves when the layout has no room.
    const std::uint16_t visible = std::max<std::uint16_t>(layout().changes_visible_rows, 1);
    const auto target = list_target(motion, i, rows.size() - 1, n, visible,
                                    view.scroll_offsets[Pane::Changes].vertical);
    if (target) pane.cursor = rows[*target];
  }
  changes_offset();
  if (pane.selection.visual) extend_changes_range();
}

// Rebuilds the selection from anchor to cursor on each call, so moving back towards the anchor
// shrinks it. If either row is hidden in a closed folder it has no position, and the selection
// stays as it was.
void App::extend_changes_range() {
  auto& pane = view.changes_pane;
  if (!pane.selection.anchor || !pane.cursor || repository.ready() == nullptr) return;
  refresh_memo();
  const auto& rows = repository_memo->tree_rows;
  const auto anchor = repository_memo->row_position(*pane.selection.anchor);
  const auto cursor = repository_memo->row_position(*pane.cursor);
  if (!anchor || !cursor) return;
  const auto first = rows.begin() + static_cast<std::ptrdiff_t>(std::min(*anchor, *cursor));
  const auto last = rows.begin() + static_cast<std::ptrdiff_t>(std::max(*anchor, *cursor));
  // The end is exclusive, hence the extra one: anchor 5 and cursor 2 select rows 2 to 5, both
  // included.
  pane.selection.selected = {first, last + 1};
}

// All three go together: with visual mode and the anchor left in place, the next motion would
// build the range again.
void App::clear_selection_set() {
  auto& selection = view.changes_pane.selection;
  selection.visual = false;
  selection.anchor.reset();
  selection.selected.clear();
}

// Commits and the open commit's files form one list, so a vertical motion can land on either.
// Without items the keys scroll the pane instead.
void App::move_history_cursor(MotionKind motion, std::uint16_t n) {
  auto& pane = view.history_pane;
  auto& offset = view.scroll_offsets[Pane::History];
  const std::uint16_t rows = layout().history_visible_rows;
  const HistoryItemsMemo& memo = history_items();
  const auto& items = memo.items;
  if (items.empty()) {
    pane.selected_commit.reset();
    pane.file_cursor.reset();
    scroll_sideways(offset.horizontal, motion, n);
    scroll_text(offset.vertical, motion, n, rows, Middle::Half);
    return;
  }
  std::size_t i = 0;
  if (pane.selected_commit) i = memo.index_of(*pane.selected_commit, pane.file_cursor).value_or(0);
  std::size_t target = i;
  // Sideways keys keep the target at the current item. With nothing selected that is item 0, which
  // the lines below then select.
  if (motion == M::Left || motion == M::Right) {
    scroll_sideways(offset.horizontal, motion, n);
  } else {
    // Left and right were handled above, and they are the only listed motions without a target, so
    // the result can be dereferenced.
    target = *list_target(motion, i, items.size() - 1, n, rows, offset.vertical);
  }
  const HistoryItem& item = items[target];
  pane.selected_commit = item.commit;
  pane.file_cursor = item.file;
  // A range runs between commits, so landing on a file row ends it.
  if (item.file) pane.range_anchor.reset();
  view.preview_pane.source = PreviewSource::History;
  history_offset();
}

// Left and right step through the tabs, once per count. Other motions move within the current tab,
// starting from row 0 when its selection is not among the rows.
void App::move_context_cursor(MotionKind motion, std::uint16_t n) {
  if (motion == M::Left || motion == M::Right) {
    for (std::uint16_t k = 0; k < n; ++k) cycle_context_tab(motion == M::Left ? Step::Previous : Step::Next);
    return;
  }
  const auto rows = context_tab_rows();
  if (rows.empty()) return;
  const auto selection = selection_identity(view.context_pane);
  const auto found = selection ? std::ranges::find(rows, *selection) : rows.end();
  const std::size_t i = found == rows.end() ? 0 : static_cast<std::size_t>(found - rows.begin());
  const auto target = list_target(motion, i, rows.size() - 1, n, layout().context_visible_rows,
                                  view.scroll_offsets[Pane::Context].vertical);
  select_context_item(rows[*target]);
  keep_cursor_visible();
}

// Each tab keeps its own selected entry, so choosing a tag leaves the chosen branch remembered for
// when its tab is shown again.
void App::select_context_item(const ContextSelection& selection) {
  using S = ContextSelection;
  auto& pane = view.context_pane;
  if (const auto* branch = std::get_if<S::Branch>(&selection.value)) {
    pane.tab = ContextTab::Branches;
    pane.selected_branch = branch->name;
  } else if (const auto* tag = std::get_if<S::Tag>(&selection.value)) {
    pane.tab = ContextTab::Tags;
    pane.selected_tag = tag->name;
  } else if (const auto* remote = std::get_if<S::Remote>(&selection.value)) {
    pane.tab = ContextTab::Remotes;
    pane.selected_remote = remote->name;
  } else if (const auto* stash = std::get_if<S::Stash>(&selection.value)) {
    pane.tab = ContextTab::Stashes;
    pane.selected_stash = stash->key;
    // The stash's own row was chosen, so a file cursor left from before must go, or the selection
    // would still stand for a file.
    pane.file_cursor.reset();
  } else if (const auto* file = std::get_if<S::StashFile>(&selection.value)) {
    pane.tab = ContextTab::Stashes;
    pane.selected_stash = file->key;
    pane.file_cursor = file->row;
  }
  view.preview_pane.source = PreviewSource::Context;
}

}  // namespace ovix::app
