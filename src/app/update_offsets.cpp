// The scroll offsets that bring a selection back into view, and the wheel.
#include <algorithm>

#include "app/app.hpp"
#include "app/history_items.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

namespace {

// The row offset that shows row `index` in `visible` rows starting at `offset`.
void keep_visible(std::uint16_t& offset, std::size_t index, std::uint16_t visible) {
  if (visible == 0) return;
  if (index < offset) {
    offset = static_cast<std::uint16_t>(index);
  } else if (index >= std::size_t{offset} + visible) {
    offset = tui::clamp_u16(index + 1 - visible);
  }
}

}  // namespace

void App::changes_offset() {
  const auto& cursor = view.changes_pane.cursor;
  if (!cursor || repository.ready() == nullptr) return;
  refresh_memo();
  const auto& rows = repository_memo->tree_rows;
  const auto found = std::ranges::find(rows, *cursor);
  if (found == rows.end()) return;
  keep_visible(view.scroll_offsets[Pane::Changes].vertical, static_cast<std::size_t>(found - rows.begin()),
               layout().changes_visible_rows);
}

void App::keep_cursor_visible() {
  const auto identity = selection_identity(view.context_pane);
  if (!identity) return;
  const auto rows = context_tab_rows();
  const auto found = std::ranges::find(rows, *identity);
  if (found == rows.end()) return;
  keep_visible(view.scroll_offsets[Pane::Context].vertical, static_cast<std::size_t>(found - rows.begin()),
               layout().context_visible_rows);
}

void App::history_offset() {
  const auto& pane = view.history_pane;
  if (!pane.selected_commit) return;
  const auto items = history_visible_items(history, pane.expanded_commit, commit_files.get());
  const auto index = history_item_index(items, *pane.selected_commit, pane.file_cursor);
  if (!index) return;
  keep_visible(view.scroll_offsets[Pane::History].vertical, *index, layout().history_visible_rows);
}

void App::wheel_scroll(Pane pane, ScrollAxis axis, std::int16_t delta) {
  clear_key_state();
  auto& entry = view.scroll_offsets[pane];
  std::uint16_t& offset = axis == ScrollAxis::Vertical ? entry.vertical : entry.horizontal;
  offset = delta < 0 ? tui::sat_sub(offset, static_cast<std::uint16_t>(-delta))
                     : tui::sat_add(offset, static_cast<std::uint16_t>(delta));
}

}  // namespace ovix::app
