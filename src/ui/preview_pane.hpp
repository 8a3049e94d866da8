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

// " {source} · {target} · {scope} · {layout}{ · ⚠ WS IGNORED}{ · loading…} ".
std::string preview_title(const app::AppSnapshot& snapshot);

// The toggle buttons as the bottom border's title of a pane `width` columns wide.
tui::Line preview_toggle_line(const app::AppSnapshot& snapshot, const theme::Theme& theme, const tui::Style& border,
                              std::uint16_t width);

void render_detail_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                        tui::Rect area, const tui::Style& border, HitEntries& hits);

}  // namespace ovix::ui
