#pragma once

// The styled pieces the application builds for a row (app::RowText), as a line of the toolkit:
// each piece in its role's or its accent's style, a piece with neither in the line's own style.

#include "app/row_text.hpp"
#include "theme/theme.hpp"
#include "tui/span.hpp"
#include "tui/style.hpp"

namespace ovix::ui {

tui::Line row_line(const app::RowText& row, const theme::Theme& theme, tui::Style line_style = {});

}  // namespace ovix::ui
