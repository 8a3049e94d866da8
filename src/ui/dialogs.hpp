#pragma once

// The modal dialogs over the dimmed frame: the confirmation of a parked change, and the failures
// of a mutation and of a synchronisation. Their text wraps and scrolls by the offset the
// application keeps; each ends with the keys that close it.

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

// Each draws only while its state is present.
void render_confirmation(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, HitEntries& hits);
void render_mutation_failure(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                             tui::Rect area, HitEntries& hits);
void render_sync_failure(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, HitEntries& hits);

}  // namespace ovix::ui
