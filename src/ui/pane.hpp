#pragma once

// The frame of every pane (rounded borders, the title over the top border, the Panel body) and
// the one call the frame renderer draws a pane with.

#include <optional>
#include <string>

#include "app/app_snapshot.hpp"
#include "app/pane.hpp"
#include "theme/style_role.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/style.hpp"
#include "ui/frame_inputs.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

// Draws the pane's frame with `title` and returns its inside (empty when nothing fits in it).
tui::Rect render_pane_frame(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, std::string title,
                            const tui::Style& border);

// Draws `pane` into `area` and appends the hit entries of what it draws (not the pane's own).
void render_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme, app::Pane pane,
                 tui::Rect area, const FrameInputs& inputs, HitEntries& hits);

// The base style of secondary text in a row: Muted, with the row's state role (ListCursor,
// RowCursor or Marked) laid over it when there is one.
tui::Style muted_row_style(std::optional<theme::StyleRole> row_role, const theme::Theme& theme);

}  // namespace ovix::ui
