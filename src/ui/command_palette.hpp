#pragma once

// The command palette: the commands of the pane it was opened for, with short navigation help, up
// to two configuration diagnostics and the synchronisation keys; one clickable entry per visible
// row.

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

void render_command_palette(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                            tui::Rect area, HitEntries& hits);

// The first row shown of `count` rows in `visible` lines with `selected` kept on screen: the
// list scrolls just far enough to show the selection on the last line, never past its end.
std::size_t first_visible_row(std::size_t count, std::size_t visible, std::size_t selected);

}  // namespace ovix::ui
