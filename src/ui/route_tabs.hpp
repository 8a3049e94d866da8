#pragma once

// The six route tabs of the tab bar, labelled as long as the bar's width allows, the active one
// (the focused pane's route, or the Preview source's) highlighted.

#include <cstdint>
#include <string>

#include "app/app_snapshot.hpp"
#include "app/frame_layout.hpp"
#include "app/pane.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

void render_route_tabs(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                       const app::FrameLayout& layout, HitEntries& hits);

}  // namespace ovix::ui
