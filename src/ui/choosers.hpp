#pragma once

// The two choosers of a synchronisation's destination: the remote to fetch when none is implied,
// and the remote and branch to push to, filtered. A click on a row chooses it.

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

// Each draws only while its chooser is open.
void render_remote_chooser(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                           tui::Rect area, HitEntries& hits);
void render_push_chooser(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, HitEntries& hits);

}  // namespace ovix::ui
