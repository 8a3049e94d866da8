#pragma once

// The Context pane: the repository summary (HEAD or the operation in progress, the first
// conflict, the upstream) above the list of the current tab, with the cursor band, the hit
// entries of every visible row, the stash toggles, the scrollbar and the search row.

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/style.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui::context {

void render_context_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, const tui::Style& border, HitEntries& hits);

}  // namespace ovix::ui::context
