#pragma once

// The list part the History and Context panes share: the rows that fit, the scrollbar column
// when they do not, the offset clamped to the last full window, the visible lines as one
// paragraph shifted by the column offset, the cursor band and the search row.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/pane.hpp"
#include "app/pane_texts.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/span.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

struct ListGeometry {
  tui::Rect list;          // where the rows go (one column narrower with the scrollbar)
  std::size_t rows = 0;    // all rows of the list
  std::size_t offset = 0;  // first visible row
  bool overflow = false;   // more rows than fit: the scrollbar is drawn

  std::size_t visible() const;  // rows drawn from `offset`
  // The screen row of visible row `r` (height 0 where the row saturated at the last cell).
  tui::Rect row_rect(std::size_t r) const;
};

// The list in `area` (the search row, when shown, takes its last row) with `rows` rows and the
// pane's stored row offset.
ListGeometry list_geometry(tui::Rect area, std::size_t rows, std::uint16_t stored_offset, bool search_shown);

// The visible lines (`lines`, one per visible row) in the Panel role, shifted left by `column_offset`.
void draw_list_lines(tui::Buffer& buf, const theme::Theme& theme, const ListGeometry& list,
                     std::vector<tui::Line> lines, std::uint16_t column_offset);

// RowCursor's background and modifiers (never its foreground) over `rect`.
void lay_cursor_band(tui::Buffer& buf, const theme::Theme& theme, tui::Rect rect);

// The pane's vertical scrollbar beside the list, when the rows overflow.
void draw_list_scrollbar(tui::Buffer& buf, const theme::Theme& theme, HitEntries& hits, app::Pane owner,
                         const ListGeometry& list);

// "/{query}  {position}/{count}" in StatusBar over the last row of `area`.
void draw_search_row(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, const app::SearchLineState& search);

// A message paragraph over `area`; wrapped with leading blanks of wrapped lines trimmed, or not.
void draw_message(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, const app::PaneMessage& message,
                  bool wrap);

}  // namespace ovix::ui
