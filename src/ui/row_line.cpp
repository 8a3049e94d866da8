/*
 * Resolves each piece's role and accent against the theme and keeps the pieces in order as spans.
 */
#include "ui/row_line.hpp"

#include "theme/accent.hpp"
#include "theme/role_style.hpp"

namespace ovix::ui {

tui::Line row_line(const app::RowText& row, const theme::Theme& theme, tui::Style line_style) {
  tui::Line line;
  line.style = line_style;
  line.spans.reserve(row.size());
  for (const auto& piece : row) {
    tui::Style style;
    if (piece.role) style = theme::role_style(theme, *piece.role);
    // Patched on after the role, so the accent wins where both set something.
    if (piece.accent) style = style.patch(theme::accent_style(theme, *piece.accent));
    line.spans.push_back({piece.text, style});
  }
  return line;
}

}  // namespace ovix::ui
