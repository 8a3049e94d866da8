/*
 * Works out which rows of a list fit an area and draws the parts around them. list_geometry comes
 * first: its result gives the text, the row rectangles and the scrollbar the same offset and size.
 * Coordinates saturate at the last cell instead of wrapping round.
 */
#include "ui/list_view.hpp"

#include <algorithm>
#include <utility>

#include "theme/role_style.hpp"
#include "tui/paragraph.hpp"
#include "tui/saturating.hpp"
#include "ui/scrollbar.hpp"

namespace ovix::ui {

using theme::StyleRole;

std::size_t ListGeometry::visible() const {
  // The inner min keeps the unsigned subtraction from wrapping when offset exceeds rows. With 10
  // rows, offset 7 and height 5, three rows are visible.
  return std::min<std::size_t>(list.height, rows - std::min(rows, offset));
}

tui::Rect ListGeometry::row_rect(std::size_t r) const {
  const std::uint16_t y = tui::sat_add(list.y, tui::clamp_u16(r));
  return {list.x, y, list.width, static_cast<std::uint16_t>(y == tui::kMaxCell ? 0 : 1)};
}

ListGeometry list_geometry(tui::Rect area, std::size_t rows, std::uint16_t stored_offset, bool search_shown) {
  ListGeometry g;
  g.rows = rows;
  const std::uint16_t height =
      std::min<std::uint16_t>(search_shown ? tui::sat_sub(area.height, 1) : area.height, tui::kMaxCell - area.y);
  // Decided after the search row has been taken off, so showing the search can itself bring up the
  // scrollbar and cost the list a column.
  g.overflow = rows > height;
  const std::uint16_t width =
      std::min<std::uint16_t>(g.overflow ? tui::sat_sub(area.width, 1) : area.width, tui::kMaxCell - area.x);
  g.list = {area.x, area.y, width, height};
  // 30 rows in a height of 10 clamp a stored offset of 25 to 20; a list that fits always starts at
  // 0.
  g.offset = std::min<std::size_t>(stored_offset, rows - std::min<std::size_t>(rows, height));
  return g;
}

// No wrapping is set, so each line stays on one screen row and matches row_rect.
void draw_list_lines(tui::Buffer& buf, const theme::Theme& theme, const ListGeometry& list,
                     std::vector<tui::Line> lines, std::uint16_t column_offset) {
  tui::Paragraph p;
  p.lines = std::move(lines);
  p.style = theme::role_style(theme, StyleRole::Panel);
  p.scroll_x = column_offset;
  p.render(list.list, buf);
}

void lay_cursor_band(tui::Buffer& buf, const theme::Theme& theme, tui::Rect rect) {
  tui::Style band = theme::role_style(theme, StyleRole::RowCursor);
  // Without a foreground, the band leaves the text colours beneath it in place.
  band.fg.reset();
  buf.set_style(rect, band);
}

void draw_list_scrollbar(tui::Buffer& buf, const theme::Theme& theme, HitEntries& hits, app::Pane owner,
                         const ListGeometry& list) {
  if (!list.overflow) return;
  const std::uint16_t bar_x = tui::sat_add(list.list.x, list.list.width);
  ScrollbarSpec bar;
  bar.vertical = true;
  bar.owner = owner;
  bar.area = {bar_x, list.list.y, static_cast<std::uint16_t>(bar_x == tui::kMaxCell ? 0 : 1), list.list.height};
  // Cannot underflow, because overflow means more rows than the height. 30 rows in 10 give 20, the
  // largest offset list_geometry yields.
  bar.content = tui::clamp_u16(list.rows - list.list.height);
  bar.offset = tui::clamp_u16(list.offset);
  bar.viewport = list.list.height;
  render_scrollbar(buf, theme, hits, bar);
}

void draw_search_row(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, const app::SearchLineState& search) {
  if (area.is_empty()) return;
  tui::Paragraph p;
  p.lines.push_back(tui::Line::raw(app::search_line_text(search)));
  p.style = theme::role_style(theme, StyleRole::StatusBar);
  // The same row that list_geometry leaves free when told the search is shown.
  p.render({area.x, tui::sat_sub(area.bottom(), 1), area.width, 1}, buf);
}

void draw_message(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, const app::PaneMessage& message,
                  bool wrap) {
  // Only a background shows on the blank cells around the text: the rest of the role goes on the
  // text alone, so that a message in place of other blank rows leaves those cells as they were and
  // the frame rewrites only the rows that changed.
  const tui::Style role = theme::role_style(theme, message.role);
  tui::Paragraph p;
  p.lines = tui::text_lines(message.text, role);
  p.style.bg = role.bg;
  if (wrap) p.wrap = tui::Wrap{true};
  p.render(area, buf);
}

}  // namespace ovix::ui
