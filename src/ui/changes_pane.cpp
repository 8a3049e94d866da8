/*
 * Draws the tree of changed paths into the cell buffer and records a hit entry for each row it
 * draws. The frame is drawn first and gives the inside rectangle; a message from
 * app::changes_message, when there is one, takes the place of the list and ends the drawing.
 * Otherwise the search line and the scrollbar claim their row and column before the visible slice
 * of rows is worked out, so that drawing and click areas share one geometry. The snapshot is only
 * read, so a scroll offset that is too large is clamped for this frame and not stored.
 */
#include "ui/changes_pane.hpp"

#include <algorithm>

#include "app/changes_row.hpp"
#include "app/pane_texts.hpp"
#include "theme/role_style.hpp"
#include "tui/paragraph.hpp"
#include "tui/text.hpp"
#include "ui/pane.hpp"
#include "ui/row_line.hpp"
#include "ui/scrollbar.hpp"

namespace ovix::ui {

namespace {

using model::path_tree::TreeRow;
using theme::StyleRole;

// ListCursor for the cursor and selected rows, Info for search matches, else Text.
StyleRole row_role(const app::ChangesPane& pane, const TreeRow& row) {
  // The cursor and the selection are tested first, so a row that is also a search match keeps the
  // ListCursor role.
  if ((pane.cursor && *pane.cursor == row) || pane.selection.selected.contains(row)) return StyleRole::ListCursor;
  const auto& matches = pane.search.matches;  // in display order
  // The binary search needs `matches` sorted by the same DisplayLess order. It returns the first
  // match not before `row`, which may be a later path, hence the equality test below.
  const auto found = std::lower_bound(matches.begin(), matches.end(), row, model::path_tree::DisplayLess{});
  if (found != matches.end() && *found == row) return StyleRole::Info;
  return StyleRole::Text;
}

void render_message(tui::Buffer& buf, const theme::Theme& theme, tui::Rect inner, const app::PaneMessage& message) {
  tui::Paragraph p;
  p.lines = tui::text_lines(message.text);
  p.style = theme::role_style(theme, message.role);
  p.wrap = tui::Wrap{true};
  p.render(inner, buf);
}

// The search line at the right end of the last inside row, as wide as its text and one more.
void render_search_line(tui::Buffer& buf, const theme::Theme& theme, tui::Rect inner, const app::ChangesPane& pane) {
  const auto& search = pane.search;
  const std::string text =
      app::search_line_text({search.query, search.current_match, search.matches.size(), search.input_active});
  // A text of 12 columns gets a box of 13, or of 10 when only 10 columns are inside the frame.
  const std::uint16_t width =
      std::min<std::uint16_t>(tui::sat_add(tui::clamp_u16(tui::display_width(text)), 1), inner.width);
  const tui::Rect box{static_cast<std::uint16_t>(inner.right() - width), tui::sat_sub(inner.bottom(), 1), width, 1};
  tui::Paragraph p;
  p.lines.push_back(tui::Line::raw(text));
  p.style = theme::role_style(theme, StyleRole::StatusBar);
  p.render(box, buf);
}

}  // namespace

void render_changes_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, const tui::Style& border, std::span<const TreeRow> rows, HitEntries& hits) {
  const tui::Rect inner =
      render_pane_frame(buf, theme, area, app::changes_title(snapshot.context, snapshot.refresh_running), border);
  if (inner.is_empty()) return;

  const auto* context = snapshot.context.ready();
  // The rows below dereference `context`, so this relies on a message coming back whenever the
  // context is not ready.
  if (auto message = app::changes_message(snapshot.context, context != nullptr && !rows.empty())) {
    render_message(buf, theme, inner, *message);
    return;
  }

  const app::ChangesPane& pane = snapshot.view.changes_pane;
  const bool search_shown = pane.search.input_active || !pane.search.query.empty();
  // A shown search line takes the last row from the list, so one inside row leaves no list rows at
  // all. The second bound keeps inner.y + list_rows within kMaxCell.
  const std::uint16_t list_rows = std::min<std::uint16_t>(search_shown ? tui::sat_sub(inner.height, 1) : inner.height,
                                                          tui::kMaxCell - inner.y);
  const bool overflow = rows.size() > list_rows;
  const std::uint16_t list_width =
      std::min<std::uint16_t>(overflow ? tui::sat_sub(inner.width, 1) : inner.width, tui::kMaxCell - inner.x);
  // The largest useful offset: 30 rows in 20 lines give 10, which puts the last row on the last
  // line. Counting at least one line keeps the result a valid index when the list has no height.
  const std::size_t last_start = rows.size() - std::min<std::size_t>(rows.size(), std::max<std::uint16_t>(list_rows, 1));
  const std::size_t offset =
      std::min<std::size_t>(snapshot.view.scroll_offsets[app::Pane::Changes].vertical, last_start);

  for (std::uint16_t r = 0; r < list_rows && offset + r < rows.size(); ++r) {
    const TreeRow& row = rows[offset + r];
    const std::uint16_t y = tui::sat_add(inner.y, r);
    const tui::Rect line_area{inner.x, y, list_width, static_cast<std::uint16_t>(y == tui::kMaxCell ? 0 : 1)};
    tui::Paragraph p;
    p.lines.push_back(row_line(app::changes_row_text(*context, row, pane.collapsed), theme));
    p.style = theme::role_style(theme, row_role(pane, row));
    p.render(line_area, buf);
    hits.push_back({HitTarget{HitTarget::Change{row}}, line_area, std::nullopt, true, false, 2});
  }

  if (overflow) {
    const std::uint16_t bar_x = tui::sat_add(inner.x, list_width);
    ScrollbarSpec bar;
    bar.vertical = true;
    bar.owner = app::Pane::Changes;
    bar.area = {bar_x, inner.y, static_cast<std::uint16_t>(bar_x == tui::kMaxCell ? 0 : 1), list_rows};
    // The count of rows that do not fit, 10 for 30 rows in 20 lines, which is also the largest
    // offset the clamp above allows there.
    bar.content = tui::clamp_u16(rows.size() - list_rows);
    bar.offset = tui::clamp_u16(offset);
    bar.viewport = list_rows;
    render_scrollbar(buf, theme, hits, bar);
  }
  if (search_shown) render_search_line(buf, theme, inner, pane);
}

}  // namespace ovix::ui
