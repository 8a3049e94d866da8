#pragma once

// The Preview pane: its title (what is shown and how), the toggle buttons on the bottom border,
// the detail lines of the source pane's selection, and the body: a message while no diff is
// prepared, else the search line over the row area.

#include <cstdint>

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/span.hpp"
#include "tui/style.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

void render_detail_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                        tui::Rect area, const tui::Style& border, HitEntries& hits);

}  // namespace ovix::ui
