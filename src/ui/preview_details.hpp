#pragma once

// The lines above the Preview's diff about the item selected in its source pane: the commit (or
// commit range) of the History, the branch, tag, remote, stash or stash file of the Context.
// Nothing for the Changes, and nothing for a selected item no longer in its list.

#include <vector>

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/span.hpp"

namespace ovix::ui {

std::vector<tui::Line> preview_detail_lines(const app::AppSnapshot& snapshot, const theme::Theme& theme);

}  // namespace ovix::ui
