#pragma once

// The Preview's row area: the prepared diff's rows under the clamped offsets, the scrollbars they
// need, a `hunk` entry per visible header of an actionable hunk, and the search line.

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

// Draws into `body`, the pane's inner rectangle below the detail lines. Needs a presentation.
void render_preview_rows(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme, tui::Rect body,
                         HitEntries& hits);

}  // namespace ovix::ui
