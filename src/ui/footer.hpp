#pragma once

// The footer row: the focused pane's commands as key hint chips, as many as fit in order, centred.

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

void render_footer(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme, tui::Rect area,
                   HitEntries& hits);

}  // namespace ovix::ui
