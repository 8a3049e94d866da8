#pragma once

// The History pane: a row per loaded commit (toggle, graph, short id, subject, refs) and, after
// the expanded commit, the tree of its changed paths; the cursor band, the hit entries of every
// visible row, the scrollbar and the search row.

#include <set>
#include <string_view>

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/span.hpp"
#include "tui/style.hpp"
#include "ui/hit_map.hpp"
#include "ui/history/history_list.hpp"

namespace ovix::ui::history {

using MatchSet = std::set<std::string_view>;  // commit ids the search matched

void render_history_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, const tui::Style& border, HitEntries& hits);

}  // namespace ovix::ui::history
