// The scroll offsets that bring a selection back into view, and the wheel.
#include <algorithm>

#include "app/app.hpp"
#include "app/history_items.hpp"
#include "app/preview_geometry.hpp"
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

// A list drawn from its offset clamps that offset to its last full screen.
std::uint16_t list_limit(std::size_t rows, std::uint16_t visible) {
  return tui::clamp_u16(rows - std::min<std::size_t>(rows, std::max<std::uint16_t>(visible, 1)));
}

// As the Preview draws a prepared diff: the rows beside the vertical scrollbar and above the
// horizontal one.
std::uint16_t preview_limit(const App& app, tui::Rect area, ScrollAxis axis) {
  const auto& preview = app.view.preview_pane;
  const auto& shown = preview.presentation;
  if (!shown || !shown->presentation || !shown->presentation->rows) return 0;
  const bool wrap = preview.preferences.word_wrap;
  if (wrap && axis == ScrollAxis::Horizontal) return 0;
  const std::uint16_t width = tui::sat_sub(area.width, 2);
  const std::uint16_t text_rows = app.preview_text_rows();  // the list's height, the scrollbars taken off
  const PreviewGeometry g = preview_geometry(*shown->presentation, width, text_rows, wrap, shown->measures.get());
  const std::uint16_t height = wrap ? std::max<std::uint16_t>(g.list_height, 1) : text_rows;
  if (axis == ScrollAxis::Vertical) return list_limit(g.total_lines, height);
  const std::uint16_t list_width = tui::sat_sub(width, g.total_lines > height ? 1 : 0);
  return tui::sat_sub(g.content_width, std::max<std::uint16_t>(list_width, 1));
}

// The largest offset of `pane` on `axis` that still moves what the pane draws; none while the
// pane is not on screen.
std::optional<std::uint16_t> scroll_limit(const App& app, Pane pane, ScrollAxis axis) {
  const FrameLayout frame = app.layout();
  const auto& area = frame.pane(pane);
  if (!area) return std::nullopt;
  const bool vertical = axis == ScrollAxis::Vertical;
  // The History and Context rows are cut at the pane's edge and shifted by the column offset.
  const auto sideways = [&] { return tui::sat_sub(app.layout_inputs().natural_master_width, area->width); };
  switch (pane) {
    case Pane::Changes:
      // Its rows are never shifted sideways, and a pane showing a message does not scroll.
      if (!vertical || app.repository.ready() == nullptr || !app.repository_memo) return 0;
      return list_limit(app.repository_memo->tree_rows.size(), frame.changes_visible_rows);
    case Pane::Preview: return preview_limit(app, *area, axis);
    case Pane::History: {
      if (!vertical) return sideways();
      const auto& pane_state = app.view.history_pane;
      if (pane_state.page_failure) return 0;
      return list_limit(history_visible_items(app.history, pane_state.expanded_commit, app.commit_files.get()).size(),
                        frame.history_visible_rows);
    }
    case Pane::Context: {
      if (!vertical) return sideways();
      // As the pane draws it: its summary lines (one fewer than the layout reserves for a loaded
      // repository), then the list, then the search line.
      const std::uint16_t inner = tui::sat_sub(area->height, 2);
      const std::size_t summary =
          (app.repository_memo ? app.repository_memo->context_lines.size() : 0) + (app.repository.ready() ? 1 : 0);
      const std::uint16_t list = tui::sat_sub(inner, std::min(tui::clamp_u16(summary), tui::sat_sub(inner, 1)));
      const auto& search = app.view.context_pane.search;
      const bool search_shown = search.input_active || !search.query.empty();
      return list_limit(app.context_tab_rows().size(), tui::sat_sub(list, search_shown ? 1 : 0));
    }
  }
  return 0;
}

}  // namespace

void App::changes_offset() {
  const auto& cursor = view.changes_pane.cursor;
  if (!cursor || repository.ready() == nullptr) return;
  refresh_memo();
  const auto found = repository_memo->row_position(*cursor);
  if (!found) return;
  keep_visible(view.scroll_offsets[Pane::Changes].vertical, *found, layout().changes_visible_rows);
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
  const auto index = history_items().index_of(*pane.selected_commit, pane.file_cursor);
  if (!index) return;
  keep_visible(view.scroll_offsets[Pane::History].vertical, *index, layout().history_visible_rows);
}

void App::wheel_scroll(Pane pane, ScrollAxis axis, std::int16_t delta) {
  clear_key_state();
  const auto limit = scroll_limit(*this, pane, axis);
  if (!limit) return;  // nothing of the pane is on screen
  auto& entry = view.scroll_offsets[pane];
  std::uint16_t& offset = axis == ScrollAxis::Vertical ? entry.vertical : entry.horizontal;
  // From where the pane is drawn, and never past its end: a turn back after running into an end
  // moves at once.
  const std::uint16_t from = std::min(offset, *limit);
  offset = delta < 0 ? tui::sat_sub(from, static_cast<std::uint16_t>(-delta))
                     : std::min(*limit, tui::sat_add(from, static_cast<std::uint16_t>(delta)));
}

}  // namespace ovix::app
