/*
 * Draws the diff rows with their scrollbars and search line, and registers the hunk headers that
 * can be acted on. The order matters: the geometry is computed first from the space the search
 * line leaves, the stored offsets are then limited to that geometry, and rows, hit entries and
 * bars all use the same limited values. That keeps the hit rectangles on the rows that were drawn.
 * The stored offsets in the snapshot are not changed.
 */
#include "ui/preview_rows.hpp"

#include <algorithm>

#include "app/actionable_hunk.hpp"
#include "app/preview_geometry.hpp"
#include "diff/render/render_rows.hpp"
#include "tui/saturating.hpp"
#include "ui/list_view.hpp"
#include "ui/scrollbar.hpp"

namespace ovix::ui {

namespace {

// A `hunk` entry over the visible lines of each actionable hunk's header row.
void push_hunk_entries(const app::PreviewPresentation& presentation, const app::PreviewGeometry& g, tui::Rect list,
                       std::uint64_t offset, HitEntries& hits) {
  const auto& rows = *presentation.presentation->rows;
  const std::size_t positions = diff::render::view_size(rows.size(), g.cut);
  const std::uint64_t end = offset + g.list_height;
  std::uint64_t start = 0;
  std::size_t first = 0;
  // Without a height table each row takes one line, so the walk can start right at the offset.
  // With one it has to add up the heights from the first row.
  if (!g.heights) {
    first = static_cast<std::size_t>(std::min<std::uint64_t>(offset, positions));
    start = first;
  }
  for (std::size_t p = first; p < positions && start < end; ++p) {
    const std::uint64_t height = g.heights ? (*g.heights)[p] : 1;
    const std::uint64_t top = std::max(start, offset);
    const std::uint64_t bottom = std::min(start + height, end);
    const auto r = diff::render::row_at(rows.size(), g.cut, p);
    const diff::DiffRow* row = r ? &rows[*r] : nullptr;  // none for the cut notice
    if (top < bottom && row != nullptr && row->kind == diff::RowKind::HunkHeader && row->hunk &&
        app::hunk_is_actionable(presentation, *row->hunk)) {
      const tui::Rect rect{list.x, tui::clamp_u16(list.y + (top - offset)), list.width, tui::clamp_u16(bottom - top)};
      hits.push_back({HitTarget{HitTarget::Hunk{*row->hunk}}, rect, std::nullopt, true, false, 3});
    }
    // Runs for rows without an entry as well, because the next row's start depends on it.
    start += height;
  }
}

}  // namespace

void render_preview_rows(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme, tui::Rect body,
                         HitEntries& hits) {
  const auto& pane = snapshot.view.preview_pane;
  // The caller has tested only for a diff. The presentation and its rows are separate pointers and
  // are needed from here on.
  if (!pane.presentation || !pane.presentation->presentation || !pane.presentation->presentation->rows) return;
  const diff::DiffPresentation& presentation = *pane.presentation->presentation;
  const app::SearchLineState search{pane.search.query, pane.search.current_match, pane.search.matches.size(),
                                    pane.search.input_active};
  // Gives up one row to the search line before the geometry is computed.
  const std::uint16_t text_rows = search.shown() ? tui::sat_sub(body.height, 1) : body.height;
  const bool wrap = pane.preferences.word_wrap;
  const app::PreviewGeometry g =
      app::preview_geometry(presentation, body.width, text_rows, wrap, pane.presentation->measures.get());
  // Limits the size so that neither the right nor the bottom edge goes past kMaxCell.
  const tui::Rect list{body.x, body.y, std::min<std::uint16_t>(g.list_width, tui::kMaxCell - body.x),
                       std::min<std::uint16_t>(g.list_height, tui::kMaxCell - body.y)};
  const auto& stored = snapshot.view.scroll_offsets[app::Pane::Preview];
  // The furthest offset still fills the list: content 120 wide in a list of 80 allows 40, so a
  // stored 55 becomes 40.
  const std::uint16_t horizontal =
      std::min<std::uint16_t>(stored.horizontal, tui::sat_sub(g.content_width, std::max<std::uint16_t>(list.width, 1)));
  // The inner minimum keeps the unsigned subtraction from wrapping: 20 lines in a list of 30 give
  // 20 - 20 = 0, and 100 lines give 70.
  const std::uint64_t vertical = std::min<std::uint64_t>(
      stored.vertical, g.total_lines - std::min<std::uint64_t>(g.total_lines, std::max<std::uint16_t>(list.height, 1)));

  diff::render::DiffViewport viewport;
  viewport.current_hunk = pane.hunk_cursor;
  viewport.marked_rows.insert(pane.search.matches.begin(), pane.search.matches.end());
  viewport.selected_hunks = pane.selected_hunks;
  viewport.scroll = vertical;
  viewport.horizontal_offset = horizontal;
  viewport.wrap = wrap;
  viewport.cut = g.cut;
  diff::render::render_diff_rows(buf, list, presentation, theme, viewport);
  push_hunk_entries(*pane.presentation, g, list, vertical, hits);

  if (g.vertical_bar) {
    const std::uint16_t x = tui::sat_add(body.x, list.width);
    ScrollbarSpec bar;
    bar.vertical = true;
    bar.owner = app::Pane::Preview;
    // At kMaxCell there is no column left for the bar, so it gets width 0.
    bar.area = {x, body.y, static_cast<std::uint16_t>(x == tui::kMaxCell ? 0 : 1), list.height};
    // The bar's content is the distance that can be scrolled, not the number of lines: 100 lines
    // in a list of 30 give 70.
    bar.content = tui::clamp_u16(g.total_lines - std::min<std::uint64_t>(g.total_lines, list.height));
    bar.offset = tui::clamp_u16(vertical);
    bar.viewport = list.height;
    render_scrollbar(buf, theme, hits, bar);
  }
  if (g.horizontal_bar) {
    const std::uint16_t y = tui::sat_add(body.y, list.height);
    ScrollbarSpec bar;
    bar.vertical = false;
    bar.owner = app::Pane::Preview;
    bar.area = {body.x, y, list.width, static_cast<std::uint16_t>(y == tui::kMaxCell ? 0 : 1)};
    bar.content = tui::sat_sub(g.content_width, std::max<std::uint16_t>(list.width, 1));
    bar.offset = horizontal;
    bar.viewport = list.width;
    render_scrollbar(buf, theme, hits, bar);
  }
  if (search.shown()) draw_search_row(buf, theme, body, search);
}

}  // namespace ovix::ui
